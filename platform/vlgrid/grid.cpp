/*
 * Forwards the grid's public calls to one GridControl, which owns the cell store, the model over
 * it, the row fetcher and the Qt view. A setter changes the store first and then, where needed,
 * tells the model the kind of change: rows appended, shape or content. Column width and hiding go
 * to the view's header through ApplyColumn instead. PreSubclassWindow and PostNcDestroy attach and
 * release the view, while the store lives as long as the grid object.
 */
#include "platform/vlgrid/grid.h"

#include <algorithm>

#include "platform/afx/wnd_qt.h"
#include "platform/vlgrid/grid_control.h"

// The public header and the store each declare this width; a change to only one of them must not
// build.
static_assert(VLGRID_DEFAULT_COL_WIDTH == vlgrid::kDefaultColumnWidth);

CVeloraGrid::CVeloraGrid() : m_control(std::make_unique<vlgrid::GridControl>(*this)) {}

CVeloraGrid::~CVeloraGrid() {
  // Destroyed here, the window's end still reaches PostNcDestroy of this class.
  if (m_hWnd) DestroyWindow();
}

void CVeloraGrid::PreSubclassWindow() {
  CWnd::PreSubclassWindow();
  m_control->HostIn(afx::ToWidget(m_hWnd));
}

// Releases the view before the base class finishes. ReleaseView also puts a fresh model on the
// same store, so a later window can show the data again.
void CVeloraGrid::PostNcDestroy() {
  m_control->ReleaseView();
  CWnd::PostNcDestroy();
}

void CVeloraGrid::CreateData() {
  m_control->Store().Reset();
  m_control->Model().NoteShapeChange();
}

void CVeloraGrid::SetInterface(IVeloraGrid* pInterface) { m_control->SetInterface(pInterface); }
IVeloraGrid* CVeloraGrid::GetInterface() const { return m_control->Interface(); }

void CVeloraGrid::SetRowSource(IVeloraGridSource* pSource) { m_control->Fetch().SetSource(pSource); }
void CVeloraGrid::FetchAhead(int nRow) { m_control->Fetch().Announce(nRow); }

// Compares the store's counts, not nRows, because the store raises values below 1 to 1: SetRows(0)
// on a grid of one row changes nothing and sends no note.
void CVeloraGrid::SetRows(int nRows) {
  const int before = GetRows();
  m_control->Store().SetRows(nRows);
  // Rows added at the end keep the view's selection and scroll position; fewer rows reset it.
  if (GetRows() > before) m_control->Model().NoteRowsAppended();
  else if (GetRows() < before) m_control->Model().NoteShapeChange();
}
int CVeloraGrid::GetRows() const { return m_control->Store().Rows(); }

void CVeloraGrid::SetCols(int nCols) {
  const int before = GetCols();
  m_control->Store().SetCols(nCols);
  if (GetCols() != before) m_control->Model().NoteShapeChange();
}
int CVeloraGrid::GetCols() const { return m_control->Store().Cols(); }

void CVeloraGrid::SetFixRows(int nFixRows) {
  m_control->Store().SetFixRows(nFixRows);
}
void CVeloraGrid::SetFixCols(int nFixCols) {
  m_control->Store().SetFixCols(nFixCols);
  m_control->Model().NoteShapeChange();  // cell flags change with it
}
int CVeloraGrid::GetFixRows() const { return m_control->Store().FixRows(); }
int CVeloraGrid::GetFixCols() const { return m_control->Store().FixCols(); }

// A null column means nCol is out of range. On a hidden column the width is only stored;
// ApplyColumn uses it once the column is shown. ApplyColumn also keeps this resize from reaching
// OnGridColResized.
void CVeloraGrid::SetColWidth(int nCol, short nWidth) {
  vlgrid::ColumnInfo* column = m_control->Store().Column(nCol);
  if (!column) return;
  column->width = std::max<int>(nWidth, 0);
  m_control->ApplyColumn(nCol);
}
int CVeloraGrid::GetColWidth(int nCol) const {
  const vlgrid::ColumnInfo* column = m_control->Store().Column(nCol);
  return column ? column->width : 0;
}

void CVeloraGrid::SetColHide(int nCol, bool bHide) {
  vlgrid::ColumnInfo* column = m_control->Store().Column(nCol);
  if (!column) return;
  column->hidden = bHide;
  m_control->ApplyColumn(nCol);
}
bool CVeloraGrid::GetColHide(int nCol) const {
  const vlgrid::ColumnInfo* column = m_control->Store().Column(nCol);
  return column && column->hidden;
}

void CVeloraGrid::SetColAlignment(int nCol, unsigned char nAlign) {
  vlgrid::ColumnInfo* column = m_control->Store().Column(nCol);
  if (!column) return;
  column->alignment = nAlign;
  m_control->Model().NoteContentChange();
}
unsigned char CVeloraGrid::GetColAlignment(int nCol) const {
  const vlgrid::ColumnInfo* column = m_control->Store().Column(nCol);
  return column ? column->alignment : VLGRID_ALIGN_DEFAULT;
}

void CVeloraGrid::SetColKey(int nCol, const CString& strKey) {
  if (vlgrid::ColumnInfo* column = m_control->Store().Column(nCol)) column->key = strKey;
}
CString CVeloraGrid::GetColKey(int nCol) const {
  const vlgrid::ColumnInfo* column = m_control->Store().Column(nCol);
  return column ? column->key : CString();
}
int CVeloraGrid::LookupCol(const CString& strKey) const { return m_control->Store().LookupCol(strKey.str()); }

// The row stops waiting even when SetText returns false, so writing an empty text to an empty cell
// still counts as filling it. While the fetcher is filling rows, changed texts send no content
// note.
void CVeloraGrid::SetCellValue(int nRow, int nCol, const CString& strValue) {
  vlgrid::CellStore& store = m_control->Store();
  if (store.IsVirtual()) store.SetWaiting(nRow, false);
  if (store.SetText(nRow, nCol, strValue.str()) && !m_control->Fetch().Filling())
    m_control->Model().NoteContentChange();
}
// Need comes first because it may call the source, which changes the store through SetCellValue; a
// text view taken earlier would no longer be valid. For the same reason the caller gets a CString,
// not the view.
CString CVeloraGrid::GetCellValue(int nRow, int nCol) const {
  m_control->Fetch().Need(nRow);
  return CString(m_control->Store().Text(nRow, nCol));
}

void CVeloraGrid::SetCellTextLink(int nRow, int nCol, bool bLink) {
  if (m_control->Store().SetLink(nRow, nCol, bLink)) m_control->Model().NoteContentChange();
}
bool CVeloraGrid::GetCellTextLink(int nRow, int nCol) const { return m_control->Store().IsLink(nRow, nCol); }

void CVeloraGrid::SetRowData(int nRow, unsigned long nData) { m_control->Store().SetRowData(nRow, nData); }
unsigned long CVeloraGrid::GetRowData(int nRow) const { return m_control->Store().RowData(nRow); }

// The store refuses row 0 and rows out of range, and then the model hears nothing.
void CVeloraGrid::RemoveRow(int nRow) {
  if (m_control->Store().RemoveRow(nRow)) m_control->Model().NoteShapeChange();
}

// The pairs are row first, the points column first: row 3, column 2 becomes CPoint(2, 3). Points
// already in the list stay.
void CVeloraGrid::GetCellSelect(CList<CPoint, CPoint>& cells) const {
  for (const auto& [row, col] : m_control->SelectedCells()) cells.AddTail(CPoint(col, row));
}

QTableView* CVeloraGrid::View() const { return m_control->View(); }

// FocusCell sets both values to 0 before anything else, so they are defined even without a view.
int CVeloraGrid::GetFocusRow() const {
  int row, col;
  m_control->FocusCell(row, col);
  return row;
}

void CVeloraGrid::ReDraw() { m_control->Redraw(); }
