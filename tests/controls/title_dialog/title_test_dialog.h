// A dialog on the stock-limit template (10000) derived from the title dialog base, with the
// parts the tests look at made reachable, and a way to run it modally with a step inside.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "controls/title_dialog.h"
#include "platform/afx/wnd_qt.h"

class TitleTestDlg : public CBaseTitleDialog_TN {
 public:
  explicit TitleTestDlg(const CString& title = CString(), int bmpID = 0, UINT templateID = 10000)
      : CBaseTitleDialog_TN(templateID) {
    m_strTitle = title;
    m_nTitleBmpID = bmpID;
  }
  CVMsgTipCtrl& Tip() { return m_tipMsg; }
  QWidget* Widget() const { return afx::ToWidget(m_hWnd); }
  QWidget* Control(int id) const { return afx::ToWidget(GetDlgItem(id)->m_hWnd); }

  // OnOK stands in for a validation that fails: it records what the tip showed when OK came,
  // puts a tip on the upper limit and keeps the dialog open.
  int okCount = 0;
  bool tipVisibleAtOK = false;

 protected:
  void OnOK() override {
    ++okCount;
    tipVisibleAtOK = Tip().IsVisible();
    ShowTipOnCtrl(10003, GBK("库存上限错误"), GBK("库存上限不能等于零。"), MAKEINTRESOURCE(32513));
  }
};

// Runs the dialog modally; `step` runs inside the modal loop, then the dialog is cancelled
// unless the step ended it. Returns DoModal's result.
inline INT_PTR RunModal(CDialog& dialog, const std::function<void()>& step) {
  QTimer::singleShot(0, [&] {
    step();
    if (dialog.m_hWnd) dialog.EndDialog(IDCANCEL);
  });
  return dialog.DoModal();
}

inline QImage Shot(const TitleTestDlg& dialog) {
  return dialog.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
