// CVeloraGrid: a grid child window of text cells; IVeloraGrid: the callbacks it makes.
//
// Rows and columns count from 0. Row 0 is the fixed title row (drawn as the column header),
// column 0 the fixed column (drawn in the header's colours, never selected); data rows are 1 to
// GetRows() - 1. Each cell holds text (code page 936 bytes, stored and read back as they are),
// each row an unsigned value, each column a width in pixels, a hidden flag, an alignment code and
// an optional text key.
//
// Set-up: a dialog ties the grid to a frame control of its template (DDX_Control); the grid
// takes over the frame's place, rectangle and place in the Tab order. Then CreateData,
// SetInterface and the set-up calls. The data belongs to the grid object, not to its window: it
// stays readable when the window is gone, and a dialog run again ties the grid to its new frame,
// where a new view shows the data as it stands (CreateData empties it for a fresh set-up; the
// callback object stays).
//
// Batching: changes are cheap and make no window work of their own; the window catches up once
// per batch, at ReDraw (call it after each batch) or, at the latest, when control returns to the
// event loop. Until then the view may still show the previous state.
//
// Out-of-range rows and columns: setters ignore them, getters give the empty value (0, "", -1).
#pragma once

#include <memory>
#include <vector>

#include "platform/afx/collections.h"
#include "platform/afx/cstring.h"
#include "platform/afx/geometry.h"
#include "platform/afx/wnd.h"

class CVeloraGrid;
class QTableView;

// Alignment codes of SetColAlignment; text is always centred vertically.
inline constexpr unsigned char VLGRID_ALIGN_DEFAULT = 0;  // the grid's default: left
inline constexpr unsigned char VLGRID_ALIGN_LEFT = 1;
inline constexpr unsigned char VLGRID_ALIGN_CENTER = 2;
inline constexpr unsigned char VLGRID_ALIGN_RIGHT = 3;

// Column width of a column whose width was never set, in pixels.
inline constexpr int VLGRID_DEFAULT_COL_WIDTH = 80;

// Callbacks of a grid, in this order. Rows and columns are grid numbers (row 0 the title row).
// Key flags are MK_SHIFT / MK_CONTROL, buttons MK_LBUTTON / MK_RBUTTON / MK_MBUTTON.
// A callback may change the grid it comes from.
class IVeloraGrid {
 public:
  // 1. A mouse button went down on a cell (row 0: a title).
  virtual void OnGridClickCell(int /*nRow*/, int /*nCol*/, UINT /*nKeyFlags*/, UINT /*nButton*/) {}
  // 2. The selection or the focus cell changed: the focus cell (0, 0 when none) and the number of
  //    selected data cells.
  virtual void OnGridChangeSel(int /*nRow*/, int /*nCol*/, int /*nSelCount*/) {}
  // 3. A key went down while the grid has the focus (virtual key code, repeat count, key flags).
  //    false: the grid ignores the key.
  virtual bool OnGridKeyDown(UINT /*nVirtKey*/, UINT /*nRepCnt*/, UINT /*nKeyFlags*/) { return true; }
  // 4. A data or fixed cell was double-clicked.
  virtual void OnGridDblClickCell(int /*nRow*/, int /*nCol*/) {}
  // 5, 6. The grid gained / lost the keyboard focus.
  virtual void OnGridSetFocus(CVeloraGrid* /*pGrid*/) {}
  virtual void OnGridKillFocus(CVeloraGrid* /*pGrid*/) {}
  // 7. The user dragged a column to a new width (GetColWidth gives it).
  virtual void OnGridColResized(int /*nCol*/) {}
  // 8. Scrolling made another row the first visible data row.
  virtual void OnGridTopRowChanged(int /*nTopRow*/) {}
  // 9. The right mouse button was released over a cell.
  virtual void OnGridRightClickCell(int /*nRow*/, int /*nCol*/, UINT /*nKeyFlags*/) {}
  // 10. An in-place edit of a cell ended. Not called: this grid has no in-place editing.
  virtual void OnGridEndEdit(int /*nRow*/, int /*nCol*/) {}
  // 11. The mouse moved onto another cell (or off the cells: row and column -1).
  virtual void OnGridMouseMoveCell(int /*nRow*/, int /*nCol*/, UINT /*nKeyFlags*/, UINT /*nButtons*/) {}
  // 12. An in-place edit of a cell is about to begin; false refuses it. Not called: this grid
  //     has no in-place editing.
  virtual bool OnGridBeginEdit(int /*nRow*/, int /*nCol*/) { return true; }
  // 13. A link cell was clicked (pressed and released on it with the left button).
  virtual void OnGridCellTextLink(CVeloraGrid* /*pGrid*/, int /*nRow*/, int /*nCol*/) {}

 protected:
  ~IVeloraGrid() = default;  // never deleted through the interface
};

// The source of a grid in virtual mode (this library's addition: otherwise the grid holds every
// cell it is given): the grid asks it for the cells of rows it needs.
class IVeloraGridSource {
 public:
  // Fill the cells of these rows (ascending, all waiting until now) with SetCellValue. A row left
  // unfilled shows empty cells; the grid asks for no row twice.
  virtual void OnGridFetchRows(CVeloraGrid* pGrid, const std::vector<int>& rows) = 0;
  // These rows will be asked for soon, as they are (FetchAhead): a source whose reads wait can
  // start them now. The rows still wait.
  virtual void OnGridFetchAhead(CVeloraGrid* /*pGrid*/, const std::vector<int>& /*rows*/) {}

 protected:
  ~IVeloraGridSource() = default;
};

namespace vlgrid {
class GridControl;
}

class CVeloraGrid : public CWnd {
 public:
  CVeloraGrid();
  ~CVeloraGrid() override;

  // Empties the grid: 1 row, 1 column, 1 fixed row and column, default columns, no links.
  // The callback object stays.
  void CreateData();
  void SetInterface(IVeloraGrid* pInterface);  // may be null: no callbacks
  IVeloraGrid* GetInterface() const;

  // Virtual mode while a source is set (null ends it): rows added from then on wait for their
  // cells, and the grid asks the source for them when they are painted or one of their cells is
  // read (GetCellValue). SetCellValue on a row fills it: it waits no more. A row's cells come once;
  // CreateData keeps the source.
  void SetRowSource(IVeloraGridSource* pSource);
  // Tells the source (OnGridFetchAhead) which rows a need of nRow would ask it for now, such as
  // the rows of the next paint when they are known before it; nothing when nRow does not wait.
  void FetchAhead(int nRow);

  // Row count including row 0; below 1 counts as 1. Growing adds empty rows (row data 0) at the
  // end, shrinking drops rows from the end; the rows that stay keep their cells and data.
  void SetRows(int nRows);
  int GetRows() const;
  // Column count including column 0; below 1 counts as 1. Kept columns keep their cells.
  void SetCols(int nCols);
  int GetCols() const;
  // Fixed rows and columns. Row 0 is always drawn as the title row; the first nFixCols columns are
  // drawn fixed and never selected.
  void SetFixRows(int nFixRows);
  void SetFixCols(int nFixCols);
  int GetFixRows() const;
  int GetFixCols() const;

  // Width in pixels (negative counts as 0); a hidden column keeps its width.
  void SetColWidth(int nCol, short nWidth);
  int GetColWidth(int nCol) const;
  // A hidden column is not drawn and not selected; its cells keep their text.
  void SetColHide(int nCol, bool bHide);
  bool GetColHide(int nCol) const;
  // One of the VLGRID_ALIGN_ codes; any other code draws as the default.
  void SetColAlignment(int nCol, unsigned char nAlign);
  unsigned char GetColAlignment(int nCol) const;
  // LookupCol: the first column whose key equals the text (case-sensitive), -1 for none; an
  // empty text matches no column.
  void SetColKey(int nCol, const CString& strKey);
  CString GetColKey(int nCol) const;
  int LookupCol(const CString& strKey) const;

  void SetCellValue(int nRow, int nCol, const CString& strValue);
  CString GetCellValue(int nRow, int nCol) const;
  // Link cells are drawn blue and underlined; a click on one calls OnGridCellTextLink.
  void SetCellTextLink(int nRow, int nCol, bool bLink);
  bool GetCellTextLink(int nRow, int nCol) const;

  void SetRowData(int nRow, unsigned long nData);
  unsigned long GetRowData(int nRow) const;
  // Removes a data row; the rows after it move up one. Row 0 cannot be removed.
  void RemoveRow(int nRow);

  // Appends one point per selected data cell (x the column, y the row), row by row, each row
  // left to right. Selection: click, shift-click (range), ctrl-click (toggle), data cells only.
  void GetCellSelect(CList<CPoint, CPoint>& cells) const;
  // The row of the focus cell (the current cell of the view); 0 when no data row has it.
  int GetFocusRow() const;

  // Brings the window up to date with every change so far and repaints it.
  void ReDraw();

  // The Qt view that shows the grid (a QTableView); null once its window is gone. For looks and
  // for driving it as a user would; the grid's content changes through the calls above.
  QTableView* View() const;

 protected:
  // Taking over a frame control: the grid's view takes the frame's place and rectangle.
  void PreSubclassWindow() override;
  // The window is gone: the view goes with it, the data stays.
  void PostNcDestroy() override;

 private:
  std::unique_ptr<vlgrid::GridControl> m_control;
};
