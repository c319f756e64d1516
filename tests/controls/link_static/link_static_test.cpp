// The link static on the caption 10013 of template 10000: its look, its pointer and where its
// click goes.
#include <gtest/gtest.h>

#include <QCursor>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <set>

#include "controls/link_static.h"
#include "platform/afx/data_exchange.h"
#include "platform/afx/dialog.h"
#include "platform/afx/wnd_qt.h"

namespace {

constexpr QRgb kBlue = 0xFF0000FF;

class LinkTestDlg : public CDialog {
 public:
  LinkTestDlg() : CDialog(10000) {}
  CLinkStatic_TN m_stcGoods;
  int clicks = 0;

  QWidget* Link() const { return afx::ToWidget(m_stcGoods.m_hWnd); }

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 10013, m_stcGoods);
  }
  afx_msg void OnStaticGoods() { ++clicks; }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LinkTestDlg, CDialog)
  ON_STN_CLICKED(10013, OnStaticGoods)
END_MESSAGE_MAP()

void RunModal(CDialog& dialog, const std::function<void()>& step) {
  QTimer::singleShot(0, [&] {
    step();
    if (dialog.m_hWnd) dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

// Blue text's ink: pure blue, or the blue-tinged edge of an antialiased glyph over the
// dialog's grey.
bool IsBlueInk(QRgb p) { return qBlue(p) >= qRed(p) + 40 && qBlue(p) >= qGreen(p) + 40; }

struct Ink {
  QRect box;         // of all blue ink
  int longestRun = 0;  // longest unbroken row of blue ink
  int longestRunRow = -1;
  std::set<QRgb> edgeLevels;  // the colours of ink that is not pure blue
};

Ink BlueInk(const QImage& shot) {
  Ink ink;
  for (int y = 0; y < shot.height(); ++y) {
    int run = 0;
    for (int x = 0; x < shot.width(); ++x) {
      if (!IsBlueInk(shot.pixel(x, y))) {
        run = 0;
        continue;
      }
      if (shot.pixel(x, y) != kBlue) ink.edgeLevels.insert(shot.pixel(x, y));
      ink.box |= QRect(x, y, 1, 1);
      if (++run > ink.longestRun) {
        ink.longestRun = run;
        ink.longestRunRow = y;
      }
    }
  }
  return ink;
}

QImage Shot(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace

// Blue text from the top-left corner, underlined: one row of blue runs under the whole text,
// which no row of the glyphs alone does (there are gaps between the characters).
TEST(LinkStatic, PaintsBlueUnderlinedTextFromTheCorner) {
  LinkTestDlg dialog;
  RunModal(dialog, [&] {
    ASSERT_NE(dialog.m_stcGoods.m_hWnd, nullptr) << "bound by the data exchange";
    const Ink ink = BlueInk(Shot(dialog.Link()));
    ASSERT_FALSE(ink.box.isEmpty());
    EXPECT_LE(ink.box.left(), 1);
    EXPECT_LE(ink.box.top(), 2);
    EXPECT_GE(ink.longestRun, ink.box.width() - 2) << "underline row " << ink.longestRunRow;
    EXPECT_GT(ink.longestRunRow, ink.box.top() + ink.box.height() / 2);
    EXPECT_GE(ink.box.width(), 30);
    // Antialiased as the dialog's other texts: the glyphs' edges shade from blue to the grey.
    EXPECT_GE(ink.edgeLevels.size(), 8u);
  });
}

TEST(LinkStatic, NewTextShowsInTheSameLookAndEmptyTextDrawsNothing) {
  LinkTestDlg dialog;
  RunModal(dialog, [&] {
    dialog.m_stcGoods.SetWindowText("A&B");
    const Ink changed = BlueInk(Shot(dialog.Link()));
    ASSERT_FALSE(changed.box.isEmpty());
    EXPECT_GE(changed.longestRun, changed.box.width() - 2) << "still underlined";
    dialog.m_stcGoods.SetWindowText("AB");
    EXPECT_LT(BlueInk(Shot(dialog.Link())).box.width(), changed.box.width()) << "& is drawn as it stands";
    dialog.m_stcGoods.SetWindowText("");
    EXPECT_TRUE(BlueInk(Shot(dialog.Link())).box.isEmpty());
  });
}

TEST(LinkStatic, HandPointerOverItAndItsClickReachesTheDialog) {
  LinkTestDlg dialog;
  RunModal(dialog, [&] {
    QWidget* link = dialog.Link();
    EXPECT_NE(link->cursor().shape(), Qt::PointingHandCursor) << "before the mouse came";
    QTest::mouseMove(link, link->rect().center());
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    EXPECT_EQ(dialog.clicks, 1);
  });
  EXPECT_EQ(dialog.clicks, 1);
}
