// GridControl: the inner working of one CVeloraGrid: its cell store, the model over it, the
// view, and the translation of view events into IVeloraGrid callbacks.
//
// The view exists from construction, as a hidden widget without parent, until the grid takes
// over a frame control: then the frame becomes the view's host and the view fills it. The view
// goes with its window: when the window is destroyed the grid lets the view go (ReleaseView) with
// the model it shows, and the next frame the grid takes over (a dialog run again) gets a new view
// and model over the same store. The store lives as long as the grid.
#pragma once

#include <QPointer>
#include <memory>

#include "platform/vlgrid/cell_store.h"
#include "platform/vlgrid/grid_model.h"
#include "platform/vlgrid/grid_view.h"
#include "platform/vlgrid/row_fetch.h"

class CVeloraGrid;
class IVeloraGrid;

namespace vlgrid {

class GridControl {
 public:
  explicit GridControl(CVeloraGrid& owner);
  ~GridControl();
  GridControl(const GridControl&) = delete;
  GridControl& operator=(const GridControl&) = delete;

  CellStore& Store() { return m_store; }
  const CellStore& Store() const { return m_store; }
  GridModel& Model() { return *m_model; }
  RowFetch& Fetch() { return m_fetch; }
  GridView* View() const { return m_view.data(); }  // null once the window is gone
  // The window is being destroyed, maybe from inside an event of the view: the view and its
  // model are orphaned (they report nothing and read nothing more) and left to the window's
  // widgets, which delete them.
  void ReleaseView();

  void SetInterface(IVeloraGrid* callbacks) { m_callbacks = callbacks; }
  IVeloraGrid* Interface() const { return m_callbacks; }

  // Puts the view into `frame`, filling it, in the frame's place of the focus chain; the
  // frame's own frame line is dropped. A view that died with an earlier window is made anew.
  void HostIn(QWidget* frame);

  // The width and hidden flag of a column as the store has them, onto the view.
  void ApplyColumn(int col);
  void ApplyColumns();
  // After a paint of the view: the rows and the row header of a long list emptied before it go
  // once the paint has returned, so that its pixels reach the screen first.
  void Painted();
  // Brings model and view level with the store now and repaints.
  void Redraw();

  // Events from the view, in grid rows and columns.
  void CellPressed(int row, int col, unsigned keyFlags, unsigned button);
  void CellClicked(int row, int col);
  void CellRightReleased(int row, int col, unsigned keyFlags);
  void CellDoubleClicked(int row, int col);
  void HoverCell(int row, int col, unsigned keyFlags, unsigned buttons);
  bool KeyDown(unsigned virtualKey, unsigned repeat, unsigned keyFlags);
  void FocusIn();
  void FocusOut();
  void SelectionChanged();  // coalesced: one callback per turn of the event loop
  void TopRowMaybeChanged();

  // The focus cell of the view in grid numbers, 0, 0 when there is none.
  void FocusCell(int& row, int& col) const;
  // Selected data cells in visible columns as (row, col), sorted by row, then column, no repeats.
  std::vector<std::pair<int, int>> SelectedCells() const;

 private:
  void MakeView(QWidget* parent);
  void ColumnResized(int col, int newSize);

  CVeloraGrid& m_owner;
  IVeloraGrid* m_callbacks = nullptr;
  CellStore m_store;
  RowFetch m_fetch;
  std::unique_ptr<GridModel> m_model;
  QPointer<GridView> m_view;  // null while the grid has no window
  QMetaObject::Connection m_resetLink, m_resizeLink;
  QObject m_queue;  // context of queued notes: they die with the grid
  bool m_applyingColumns = false;
  bool m_selectionNoteQueued = false;
  bool m_releaseQueued = false;
  int m_topRow = 1;
};

}  // namespace vlgrid
