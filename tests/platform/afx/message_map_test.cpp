// Message maps and windows: routing by message, id and code, the fall back to the base class's
// table, notifications from a child control, and the temporary wrappers of GetDlgItem.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTreeView>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/afx/commctrl.h"
#include "platform/afx/wnd.h"
#include "platform/afx/wnd_qt.h"

namespace {

// Logs each handler call with a "base" prefix, so a test can tell which class's table an entry was
// found in.
class BaseWnd : public CWnd {
 public:
  std::vector<std::string> calls;

 protected:
  afx_msg void OnFive() { calls.push_back("base 5"); }
  afx_msg void OnSix() { calls.push_back("base 6"); }
  afx_msg void OnTreeSelChanged(NMHDR* hdr, LRESULT* result) {
    // The cast holds because an NMTREEVIEW begins with its NMHDR, so both have the same address.
    // The handle is logged as a decimal number.
    auto* tree = reinterpret_cast<NMTREEVIEW*>(hdr);
    calls.push_back("tree " + std::to_string(hdr->idFrom) + " " +
                    std::to_string(reinterpret_cast<std::uintptr_t>(tree->itemNew.hItem)));
    *result = 7;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
  ON_BN_CLICKED(5, OnFive)
  ON_BN_CLICKED(6, OnSix)
  ON_NOTIFY(TVN_SELCHANGED, 30, OnTreeSelChanged)
END_MESSAGE_MAP()

class DerivedWnd : public BaseWnd {
 protected:
  afx_msg void OnSix() { calls.push_back("derived 6"); }  // hides the base's entry for 6
  afx_msg void OnSevenChange() { calls.push_back("derived 7 change"); }
  DECLARE_MESSAGE_MAP()
};

// Only 6 and 7 are listed; a click from 5 finds no entry here and goes on to BaseWnd's table.
BEGIN_MESSAGE_MAP(DerivedWnd, BaseWnd)
  ON_BN_CLICKED(6, OnSix)
  ON_EN_CHANGE(7, OnSevenChange)
END_MESSAGE_MAP()

// A top-level plain window with the given CWnd.
void CreateTopLevel(CWnd& wnd) {
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "top", WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 150}, nullptr, 0));
}

TEST(MessageMap, DerivedClassFallsBackToItsBaseAndOverridesByEntry) {
  DerivedWnd wnd;
  CreateTopLevel(wnd);
  struct Case {
    // The control's id is in the low word and the notification code in the high word. BN_CLICKED
    // is 0, so the first case is simply 5, while EN_CHANGE makes the third 0x03000007.
    WPARAM wParam;
    const char* expected;  // null: nobody handles it
  } cases[] = {
      {MAKEWPARAM(5, BN_CLICKED), "base 5"},
      {MAKEWPARAM(6, BN_CLICKED), "derived 6"},
      {MAKEWPARAM(7, EN_CHANGE), "derived 7 change"},
      {MAKEWPARAM(7, BN_CLICKED), nullptr},  // same id, other code
      {MAKEWPARAM(8, BN_CLICKED), nullptr},
  };
  for (const Case& c : cases) {
    wnd.calls.clear();
    // SendMessage returns only after the handler has run, so the calls can be checked at once.
    wnd.SendMessage(WM_COMMAND, c.wParam, 0);
    if (c.expected) EXPECT_EQ(wnd.calls, std::vector<std::string>{c.expected}) << c.wParam;
    else EXPECT_TRUE(wnd.calls.empty()) << c.wParam;
  }
}

TEST(MessageMap, PostedMessageArrivesFromTheEventLoopAndNotAfterTheWindowIsGone) {
  DerivedWnd wnd;
  CreateTopLevel(wnd);
  EXPECT_TRUE(wnd.PostMessage(WM_COMMAND, MAKEWPARAM(5, BN_CLICKED)));
  // Nothing has run yet: a posted message waits until the event loop is processed.
  EXPECT_TRUE(wnd.calls.empty());
  QCoreApplication::processEvents();
  EXPECT_EQ(wnd.calls, std::vector<std::string>{"base 5"});

  wnd.PostMessage(WM_COMMAND, MAKEWPARAM(5, BN_CLICKED));
  wnd.DestroyWindow();
  QCoreApplication::processEvents();
  // Still the one call from before: the message posted ahead of DestroyWindow was dropped, not
  // delivered late.
  EXPECT_EQ(wnd.calls.size(), 1u);
  EXPECT_FALSE(wnd.PostMessage(WM_COMMAND, MAKEWPARAM(5, BN_CLICKED)));
}

TEST(MessageMap, ChildNotificationReachesParentWithIdAndRecord) {
  DerivedWnd parent;
  CreateTopLevel(parent);
  CWnd tree;
  ASSERT_TRUE(tree.Create("SysTreeView32", nullptr, WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, RECT{5, 5, 100, 100},
                          &parent, 30));
  EXPECT_NE(qobject_cast<QTreeView*>(afx::ToWidget(tree.m_hWnd)), nullptr);
  EXPECT_EQ(tree.GetParent(), &parent);

  NMTREEVIEW record;
  // Only the code is filled in. The sender's handle and id are put in by NotifyParent, as the
  // checks on hwndFrom and "tree 30" show.
  record.hdr.code = TVN_SELCHANGED;
  // A made-up handle, which the handler prints but never dereferences; 0x1234 is 4660 in the log.
  record.itemNew.hItem = reinterpret_cast<HTREEITEM>(std::uintptr_t{0x1234});
  // The 7 is what the parent's handler stored in its result.
  EXPECT_EQ(tree.NotifyParent(&record.hdr), 7);
  EXPECT_EQ(record.hdr.hwndFrom, tree.m_hWnd);
  EXPECT_EQ(parent.calls, std::vector<std::string>{"tree 30 4660"});

  record.hdr.code = TVN_SELCHANGING;  // no entry for this code
  parent.calls.clear();
  // With no handler to set a result, the sender gets 0.
  EXPECT_EQ(tree.NotifyParent(&record.hdr), 0);
  EXPECT_TRUE(parent.calls.empty());
}

TEST(Window, GetDlgItemWrapsUnattachedControlsAndPrefersAttachedOnes) {
  CWnd top;
  CreateTopLevel(top);
  CWnd edit;
  ASSERT_TRUE(edit.Create("Edit", "abc", WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{10, 20, 110, 40}, &top, 41));
  // Makes a control that has a window and an id but no CWnd of its own, so GetDlgItem has to
  // supply a wrapper.
  QWidget* label = afx::CreateWindowWidget("Static", WS_CHILD | WS_VISIBLE, afx::ToWidget(top.m_hWnd));
  afx::RegisterWindowWidget(label, 42, WS_CHILD | WS_VISIBLE);

  EXPECT_EQ(top.GetDlgItem(41), &edit);
  CWnd* wrapper = top.GetDlgItem(42);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper, top.GetDlgItem(42));  // one wrapper per window
  // The wrapper is temporary: it is not found among the permanently attached objects.
  EXPECT_EQ(CWnd::FromHandlePermanent(wrapper->m_hWnd), nullptr);
  EXPECT_EQ(wrapper->GetDlgCtrlID(), 42);
  EXPECT_EQ(top.GetDlgItem(43), nullptr);

  // Text and geometry through the wrapper and the attached object alike.
  wrapper->SetWindowText("xyz");
  CString text;
  top.GetDlgItemText(42, text);
  EXPECT_EQ(text, "xyz");
  edit.GetWindowText(text);
  EXPECT_EQ(text, "abc");
  CRect rect;
  edit.GetWindowRect(&rect);
  top.ScreenToClient(&rect);
  // Back in the parent's client coordinates this is the rectangle passed to Create, border
  // included.
  EXPECT_EQ(rect, CRect(10, 20, 110, 40));
  edit.MoveWindow(5, 6, 50, 20);
  edit.GetClientRect(&rect);
  // MoveWindow takes a width and a height, not a right and bottom edge, and the client rectangle
  // starts at 0, 0.
  EXPECT_EQ(rect, CRect(0, 0, 50, 20));

  edit.ShowWindow(SW_HIDE);
  EXPECT_FALSE(edit.GetStyle() & WS_VISIBLE);
  // The return value tells whether the window was disabled before the call, so FALSE is right for
  // one that was enabled.
  EXPECT_FALSE(edit.EnableWindow(FALSE));
  EXPECT_FALSE(edit.IsWindowEnabled());

  // Destroying the parent detaches the child's object and drops the wrapper.
  EXPECT_TRUE(top.DestroyWindow());
  EXPECT_EQ(top.m_hWnd, nullptr);
  // The edit was never destroyed by name; its handle was cleared because its parent went.
  EXPECT_EQ(edit.m_hWnd, nullptr);
}

}  // namespace
