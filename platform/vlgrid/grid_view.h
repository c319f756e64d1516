// GridView and GridHeader: the widgets of a grid. The header shows row 0 (the titles); a press
// and release on the same title, off its resize handles, is a title click. The view reports
// mouse, key, focus, scroll and selection events to its GridControl, which makes the callbacks.
// A view outlives its GridControl when its window is destroyed from one of its own events: the
// grid orphans it first, and it reports nothing more.
#pragma once

#include <QHeaderView>
#include <QTableView>
#include <memory>

namespace vlgrid {

class GridControl;

class GridHeader : public QHeaderView {
 public:
  GridHeader(GridControl& control, QWidget* parent);
  void Orphan() { m_control = nullptr; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // The section under a header position; -1 on a resize handle or past the last section.
  int SectionOffHandle(int pos) const;

  GridControl* m_control;  // null once the grid has let this view go
  int m_pressed = -1;
  bool m_resizedSincePress = false;
};

class GridView : public QTableView {
 public:
  GridView(GridControl& control, QWidget* parent);

  // Grid row and column under a viewport position, or of an index; -1, -1 off the cells.
  void CellAt(const QPoint& pos, int& row, int& col) const;
  void CellAt(const QModelIndex& index, int& row, int& col) const;

  // The grid lets the view go (its window is destroyed): from now on the view reports nothing.
  void Orphan();

  // Before the model drops most rows of a long list: the row header (a section a row) stops
  // following the model, so that the drop does not wait while it lets a section go at a time...
  void DetachRowHeader();
  // ...and after the drop a new one takes its place; the old one goes at DropOldRowHeader, after
  // the next paint, as the store's rows do.
  void ReplaceRowHeader();
  bool HasOldRowHeader() const { return m_oldRowHeader && verticalHeader() != m_oldRowHeader.get(); }
  void DropOldRowHeader();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void FitRowHeightToFont();
  static void SetUpRowHeader(QHeaderView& header);

  GridControl* m_control;  // null once orphaned
  std::unique_ptr<QHeaderView> m_oldRowHeader;
  int m_hoverRow = -1;
  int m_hoverCol = -1;
};

// MK_ flags of Qt modifiers and buttons, and the virtual key of a Qt key (0 when it has none).
unsigned KeyFlags(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {});
unsigned ButtonFlag(Qt::MouseButton button);
unsigned VirtualKeyOf(int qtKey);

}  // namespace vlgrid
