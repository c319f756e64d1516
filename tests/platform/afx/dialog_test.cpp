// Dialogs from templates, driven from inside their modal loop: data exchange both ways, the
// Enter and Esc keys, the digits-only edit, a notify static's click, pre-translation, the
// destroy order, the initial focus and the layout in dialog units.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QWindow>
#include <string>
#include <vector>

#include "platform/afx/data_exchange.h"
#include "platform/afx/dialog.h"
#include "platform/afx/message_box.h"
#include "platform/afx/wnd_qt.h"
#include "tests/support/gui_test.h"

namespace {

constexpr UINT kTestDialog = 20001;  // tests/platform/afx/dialogs/20001.json

// Each test loads its dialogs from the test resources. The message box hook is cleared after every
// test because a test's hook captures that test's local variables by reference, and they are gone
// once the body returns.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::UseTestResources(":/afx_test"); }
  void TearDown() override { afx::SetMessageBoxHook({}); }
};

// The test template's dialog: its members tied to the controls, and a log of what it handled.
class ExchangeDlg : public CDialog {
 public:
  ExchangeDlg() : CDialog(kTestDialog) {}
  CString m_strText;
  int m_nNumber = 0;
  int m_nIndex = -1;
  BOOL m_bCheck = FALSE;
  std::vector<std::string> log;

  BOOL PreTranslateMessage(MSG* pMsg) override {
    // Enter is logged but still handed to the base class, so the log shows that this runs before
    // the default button's handler.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) log.push_back("pretranslate enter");
    // The wParam of WM_KEYDOWN is a virtual key code, which for a letter is its capital whatever
    // the Shift state.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == 'X') return TRUE;  // swallowed
    return CDialog::PreTranslateMessage(pMsg);
  }

 protected:
  // One function serves both directions: pDX decides whether the members fill the controls or the
  // controls fill the members. The variable's type selects the overload, so 102 is parsed as an
  // integer while 101 stays text.
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 101, m_strText);
    DDX_Text(pDX, 102, m_nNumber);
    DDX_CBIndex(pDX, 103, m_nIndex);
    DDX_Check(pDX, 104, m_bCheck);
  }
  void OnOK() override {
    // Logged before the base class runs, so a press of OK leaves its entry even when the exchange
    // fails and the dialog stays open.
    log.push_back("ok");
    CDialog::OnOK();
  }
  void OnCancel() override {
    log.push_back("cancel");
    CDialog::OnCancel();
  }
  afx_msg void OnSearch() { log.push_back("search"); }
  afx_msg void OnLinkClicked() { log.push_back("link"); }
  afx_msg void OnLabelClicked() { log.push_back("label"); }
  afx_msg void OnLinkDoubleClicked() { log.push_back("link double"); }
  DECLARE_MESSAGE_MAP()
};

// 110 has an entry just as 105 does. When a click on 110 logs nothing, the cause is therefore that
// no notification was sent, not that a handler is lacking.
BEGIN_MESSAGE_MAP(ExchangeDlg, CDialog)
  ON_BN_CLICKED(106, OnSearch)
  ON_STN_CLICKED(105, OnLinkClicked)
  ON_STN_CLICKED(110, OnLabelClicked)
  ON_STN_DBLCLK(105, OnLinkDoubleClicked)
END_MESSAGE_MAP()

TEST_F(DialogTest, DataExchangeRoundTripsTextNumberComboIndexAndCheck) {
  ExchangeDlg dlg;
  dlg.m_strText = GBK("货物名称");
  dlg.m_nNumber = 42;
  dlg.m_nIndex = 2;
  dlg.m_bCheck = TRUE;
  // The lambda runs while the dialog is open inside its modal loop; the result is what the dialog
  // ended with.
  const INT_PTR result = kvtest::RunModal(dlg, [&] {
    auto* text = qobject_cast<QLineEdit*>(kvtest::Control(dlg, 101));
    auto* number = qobject_cast<QLineEdit*>(kvtest::Control(dlg, 102));
    auto* combo = qobject_cast<QComboBox*>(kvtest::Control(dlg, 103));
    auto* check = qobject_cast<QCheckBox*>(kvtest::Control(dlg, 104));
    ASSERT_TRUE(text && number && combo && check);
    // Members into the controls (OnInitDialog).
    EXPECT_EQ(text->text(), QString::fromUtf8("货物名称"));
    EXPECT_EQ(number->text(), "42");
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(combo->currentText(), QString::fromUtf8("规格"));
    EXPECT_TRUE(check->isChecked());
    // The user changes them, then presses OK: controls into the members.
    text->setText(QString::fromUtf8("规格型号"));
    // The blanks around the number are part of the test: the exchange has to read " -17 " as -17.
    number->setText(" -17 ");
    combo->setCurrentIndex(0);
    // The box starts checked from m_bCheck, so one click clears it and the member comes back
    // FALSE.
    QTest::mouseClick(check, Qt::LeftButton);
    QTest::mouseClick(kvtest::Control(dlg, 1), Qt::LeftButton);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dlg.m_strText, GBK("规格型号"));
  EXPECT_EQ(dlg.m_nNumber, -17);
  EXPECT_EQ(dlg.m_nIndex, 0);
  EXPECT_EQ(dlg.m_bCheck, FALSE);
  // The object outlives its window: the members can still be read here, but the handle is already
  // null.
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(DialogTest, NumberThatDoesNotParseKeepsTheDialogOpenWithTheFocusOnIt) {
  std::vector<CString> boxes;
  // The hook answers in place of a real box, which would otherwise wait for a user, and keeps the
  // text for the check below.
  afx::SetMessageBoxHook([&](const CString& text, const CString&, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  ExchangeDlg dlg;
  const INT_PTR result = kvtest::RunModal(dlg, [&] {
    QWidget* number = kvtest::Control(dlg, 102);
    // Set by the program, because this edit refuses typed letters and "12a" could not be entered
    // with key clicks.
    qobject_cast<QLineEdit*>(number)->setText("12a");
    QTest::mouseClick(kvtest::Control(dlg, 1), Qt::LeftButton);
    EXPECT_EQ(boxes, std::vector<CString>{GBK("请输入一个整数。")});
    EXPECT_EQ(QApplication::focusWidget(), number);
    // OnOK did run, and only once; it was the failed exchange that kept the dialog from ending.
    EXPECT_EQ(dlg.log, std::vector<std::string>{"ok"});
  });
  // The value RunModal gives when the dialog has not ended by the time the lambda is done.
  EXPECT_EQ(result, kvtest::kStillOpen);
}

TEST_F(DialogTest, EnterPassesPreTranslateThenPressesTheTemplatesDefaultButtonEscCancels) {
  ExchangeDlg dlg;
  const INT_PTR result = kvtest::RunModal(dlg, [&] {
    QWidget* text = kvtest::Control(dlg, 101);
    // The focus has to be in an edit here, since a focused push button would take Enter for
    // itself.
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"pretranslate enter", "search"}));  // 106, not OK
    // A focused push button takes Enter itself.
    kvtest::Control(dlg, 1)->setFocus();
    // Key_Enter is the keypad's key, Key_Return the main one. Only the last entry is compared, as
    // the log still holds those of the first key press.
    QTest::keyClick(kvtest::Control(dlg, 1), Qt::Key_Enter);
    EXPECT_EQ(dlg.log.back(), "ok");
    EXPECT_NE(dlg.m_hWnd, nullptr);  // ended, destroyed only once the loop returns
  });
  EXPECT_EQ(result, IDOK);

  ExchangeDlg second;
  const INT_PTR cancelled = kvtest::RunModal(second, [&] {
    // The key goes to an edit, not to the dialog, so it has to find its way from the control to
    // OnCancel.
    QTest::keyClick(kvtest::Control(second, 102), Qt::Key_Escape);
  });
  EXPECT_EQ(cancelled, IDCANCEL);
  EXPECT_EQ(second.log, std::vector<std::string>{"cancel"});
}

TEST_F(DialogTest, PreTranslateMessageReturningTrueConsumesTheKey) {
  ExchangeDlg dlg;
  kvtest::RunModal(dlg, [&] {
    QWidget* text = kvtest::Control(dlg, 101);
    // Both capitals are swallowed before the edit sees them, which leaves "ab" of the four keys.
    QTest::keyClicks(text, "aXbX");
    EXPECT_EQ(qobject_cast<QLineEdit*>(text)->text(), "ab");
  });
}

TEST_F(DialogTest, DigitsOnlyEditRefusesTypedLettersAndKeepsProgramText) {
  ExchangeDlg dlg;
  kvtest::RunModal(dlg, [&] {
    auto* number = qobject_cast<QLineEdit*>(kvtest::Control(dlg, 102));
    // The comma and the point would be refused as typed characters; text set by the program is not
    // filtered.
    dlg.GetDlgItem(102)->SetWindowText("1,234.50");
    EXPECT_EQ(number->text(), "1,234.50");
    number->setFocus();
    // Moves the cursor to the end without selecting, so the typed digits are appended and replace
    // nothing.
    number->end(false);
    // Of these seven characters only 1 and 2 get through, so "1,234.50" becomes "1,234.5012".
    QTest::keyClicks(number, "a1-b2. ");
    EXPECT_EQ(number->text(), "1,234.5012");
    QTest::keyClick(number, Qt::Key_Backspace);  // editing keys still work
    EXPECT_EQ(number->text(), "1,234.501");
    // The ordinary edit takes anything.
    QTest::keyClicks(kvtest::Control(dlg, 101), "a1-");
    EXPECT_EQ(qobject_cast<QLineEdit*>(kvtest::Control(dlg, 101))->text(), "a1-");
  });
}

TEST_F(DialogTest, NotifyStaticClickAndDoubleClickReachTheDialogAndAPlainLabelsDoNot) {
  ExchangeDlg dlg;
  kvtest::RunModal(dlg, [&] {
    QTest::mouseClick(kvtest::Control(dlg, 105), Qt::LeftButton);
    QTest::mouseClick(kvtest::Control(dlg, 110), Qt::LeftButton);
    EXPECT_EQ(dlg.log, std::vector<std::string>{"link"});
    // A double click, as the window system delivers it (press, release, press, release in quick
    // succession), is a click and then a double click.
    dlg.log.clear();
    QWidget* link = kvtest::Control(dlg, 105);
    // The double click is sent to the top-level window, not to the widget, so the position must be
    // mapped from the label's coordinates to the window's.
    QWindow* window = link->window()->windowHandle();
    const QPoint at = link->mapTo(link->window(), link->rect().center());
    QTest::mouseDClick(window, Qt::LeftButton, {}, at);
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"link", "link double"}));
    QTest::mouseDClick(kvtest::Control(dlg, 110)->window()->windowHandle(), Qt::LeftButton, {},
                       kvtest::Control(dlg, 110)->mapTo(link->window(), QPoint(2, 2)));
    // The log was not cleared in between, so the same two entries mean that the label added none.
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"link", "link double"}));
  });
}

TEST_F(DialogTest, FirstTabStopHasTheFocusAndButtonsReflectTheTemplate) {
  ExchangeDlg dlg;
  kvtest::RunModal(dlg, [&] {
    EXPECT_EQ(QApplication::focusWidget(), kvtest::Control(dlg, 101));  // the statics before it are no stops
    EXPECT_TRUE(qobject_cast<QPushButton*>(kvtest::Control(dlg, 106))->isDefault());
    EXPECT_FALSE(qobject_cast<QPushButton*>(kvtest::Control(dlg, 1))->isDefault());
    // The id is in the low word of the result; the high word holds a flag and must be masked off
    // before comparing.
    EXPECT_EQ(LOWORD(dlg.GetDefID()), 106);
    EXPECT_EQ(qobject_cast<QComboBox*>(kvtest::Control(dlg, 103))->count(), 3);
    EXPECT_NE(qobject_cast<QTreeView*>(kvtest::Control(dlg, 107)), nullptr);
    CString caption;
    dlg.GetWindowText(caption);
    EXPECT_EQ(caption, GBK("测试对话框"));
  });
}

// Records WM_DESTROY of the dialog and of a control it took over.
std::vector<std::string> g_destroyLog;

// Takes over a control of the dialog and logs whether its handle is still set when WM_DESTROY
// arrives.
class DestroyProbe : public CWnd {
 protected:
  afx_msg void OnDestroy() {
    g_destroyLog.push_back(m_hWnd ? "control (window alive)" : "control (no window)");
    CWnd::OnDestroy();
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(DestroyProbe, CWnd)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

class DestroyDlg : public CDialog {
 public:
  DestroyDlg() : CDialog(kTestDialog) {}
  DestroyProbe m_probe;

 protected:
  // DDX_Control attaches m_probe to control 105, which is what routes that control's WM_DESTROY to
  // the probe's message map.
  void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 105, m_probe); }
  afx_msg void OnDestroy() {
    // Finding control 101 shows that the children still exist while the dialog handles its own
    // WM_DESTROY.
    g_destroyLog.push_back(GetDlgItem(101) ? "dialog (controls alive)" : "dialog (no controls)");
    CDialog::OnDestroy();
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(DestroyDlg, CDialog)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

TEST_F(DialogTest, DestroyReachesDialogThenAttachedControlsBeforeDoModalReturns) {
  // The log is a global, so entries of an earlier run in the same process would spoil the
  // comparison.
  g_destroyLog.clear();
  DestroyDlg dlg;
  const INT_PTR result = kvtest::RunModal(dlg, [&] {
    EXPECT_EQ(CWnd::FromHandlePermanent(afx::ToHandle(kvtest::Control(dlg, 105))), &dlg.m_probe);
    // EndDialog only ends the loop. The empty log right after it shows that nothing is destroyed
    // while the lambda is still running.
    dlg.EndDialog(IDCANCEL);
    EXPECT_TRUE(g_destroyLog.empty());
  });
  // Added after RunModal is back, so its place at the end proves that both windows were destroyed
  // before that.
  g_destroyLog.push_back("returned");
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(g_destroyLog,
            (std::vector<std::string>{"dialog (controls alive)", "control (window alive)", "returned"}));
  EXPECT_EQ(dlg.m_probe.m_hWnd, nullptr);
}

TEST_F(DialogTest, ModelessCreateRunsInitDialogAndStaysUntilDestroyed) {
  ExchangeDlg dlg;
  dlg.m_strText = "abc";
  ASSERT_TRUE(dlg.Create(kTestDialog));
  EXPECT_FALSE(dlg.IsWindowVisible());
  // The text is there as soon as Create returns, before the window is first shown.
  EXPECT_EQ(qobject_cast<QLineEdit*>(kvtest::Control(dlg, 101))->text(), "abc");
  dlg.ShowWindow(SW_SHOW);
  EXPECT_TRUE(dlg.IsWindowVisible());
  EXPECT_FALSE(kvtest::Grab(afx::ToWidget(dlg.m_hWnd)).isNull());
  CRect client;
  dlg.GetClientRect(&client);
  dlg.MoveWindow(10, 10, client.Width() + 40, client.Height() + 20);  // the program may resize it
  CRect moved;
  dlg.GetClientRect(&moved);
  // The size passed to MoveWindow comes back in full as the client size, with nothing taken off
  // for a frame.
  EXPECT_EQ(moved.Width(), client.Width() + 40);
  EXPECT_EQ(moved.Height(), client.Height() + 20);
  EXPECT_TRUE(dlg.DestroyWindow());
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_FALSE(dlg.Create(99999));  // no such template
}

// Template 10001 of the module: size from the font's base units, and its default button.
class SelectTemplateDlg : public CDialog {
 public:
  SelectTemplateDlg() : CDialog(10001) {}
  int searches = 0;

 protected:
  afx_msg void OnButtonDemand() { ++searches; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SelectTemplateDlg, CDialog)
  ON_BN_CLICKED(10006, OnButtonDemand)
END_MESSAGE_MAP()

int MulDiv(int a, int b, int c) { return (a * b + c / 2) / c; }

TEST_F(DialogTest, Template10001IsLaidOutInDialogUnitsOfItsFont) {
  SelectTemplateDlg dlg;
  const INT_PTR result = kvtest::RunModal(dlg, [&] {
    QWidget* window = afx::ToWidget(dlg.m_hWnd);
    EXPECT_EQ(window->font().family(), "WenQuanYi Micro Hei");
    EXPECT_EQ(window->font().pixelSize(), 12);
    const QFontMetrics metrics(window->font());
    // Average width of the 52 letters, rounded to the nearest pixel. A total of 338 gives 338 / 26
    // = 13 and (13 + 1) / 2 = 7, so 6.5 rounds up.
    const int baseX =
        (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
    const int baseY = metrics.ascent() + metrics.descent();
    // The exact metrics depend on the installed font, so they are only held to a plausible range;
    // the sizes below are computed from the measured values.
    EXPECT_GE(baseX, 5);
    EXPECT_LE(baseX, 8);
    EXPECT_GE(baseY, 12);
    EXPECT_LE(baseY, 18);
    CRect client;
    dlg.GetClientRect(&client);
    // Horizontal units are quarters of baseX, vertical ones eighths of baseY. With bases 6 and 14
    // the client area is 587 by 506 pixels.
    EXPECT_EQ(client, CRect(0, 0, MulDiv(391, baseX, 4), MulDiv(289, baseY, 8)));
    // The tree at (7, 7, 112, 247).
    CRect tree;
    // GetWindowRect answers in screen coordinates, so the rectangle is moved into the dialog's
    // client area before comparing.
    dlg.GetDlgItem(10004)->GetWindowRect(&tree);
    dlg.ScreenToClient(&tree);
    // The far edges are converted as positions, not as a rounded origin plus a rounded size. With
    // baseY 14 the bottom is 254 * 14 / 8 = 445, while 12 for the top plus 432 for the height
    // would give 444.
    EXPECT_EQ(tree, CRect(MulDiv(7, baseX, 4), MulDiv(7, baseY, 8), MulDiv(7 + 112, baseX, 4),
                          MulDiv(7 + 247, baseY, 8)));
    CRect mapped(7, 7, 119, 254);
    dlg.MapDialogRect(&mapped);
    EXPECT_EQ(mapped, tree);
    // Enter in the keyword edit starts a search (10006 is the default button), not OK.
    QTest::keyClick(kvtest::Control(dlg, 10010), Qt::Key_Return);
    EXPECT_EQ(dlg.searches, 1);
  });
  // Had Enter pressed OK, the dialog would have ended with IDOK instead.
  EXPECT_EQ(result, kvtest::kStillOpen);
}

}  // namespace
