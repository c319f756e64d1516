/*
 * Runs the account book window: two category trees that are edited together, the clerk's list of
 * chosen goods, a permission check and a new-id button. Button handlers read the edits with
 * UpdateData(TRUE) where they need them, work through the host functions or FF on the shared
 * connection, then update the trees or grid and write the fields back. Chosen goods live in
 * m_chosen, and ShowChosen redraws the grid from that list. The methods at the end fill in
 * controls and press buttons from code, so that they run the same handlers as the clerk's own
 * input.
 */
#include "host/account_dialog.h"

#include <QHeaderView>
#include <QStyle>
#include <algorithm>
#include <cstdlib>

#include "dialogs/select_goods_dialog.h"
#include "dialogs/stock_limit_dialog.h"
#include "host/category_editor.h"
#include "host/host_database.h"
#include "host/host_text.h"
#include "platform/afx/data_exchange.h"
#include "platform/vlgrid/grid_control.h"
#include "platform/vlgrid/grid_view.h"
#include "utilities/ff.h"

namespace {
constexpr UINT kTreeLeft = 20010, kTreeRight = 20011, kEditName = 20014;
constexpr UINT kEditOperator = 20032, kEditRight = 20033, kStaticPurview = 20035, kChosenFrame = 20040;
constexpr UINT kCategoryIcon = 10004;
const auto kErrorIcon = MAKEINTRESOURCE(32513);

// The chosen-goods grid: code, name, specification, unit, in and out price. The widths are the
// least; each column grows to its widest text.
constexpr int kChosenCols = 7;
// Indexed by grid column. Column 0 has no title and keeps its 14; the others serve as the lower
// bound when ShowChosen fits a column to its text.
constexpr short kChosenWidths[] = {14, 40, 66, 56, 26, 34, 34};
CString ChosenTitle(int col) {
  switch (col) {
    case 1: return GBK("编号");
    case 2: return GBK("名称");
    case 3: return GBK("规格");
    case 4: return GBK("单位");
    case 5: return GBK("进价");
    case 6: return GBK("售价");
    default: return CString();
  }
}

// A whole number that fits `limit` in magnitude; false for anything else.
// Width in pixels that shows every text of column `col` in full, its title included: the text
// with the margins the style draws around a cell's or a title's text, and a pixel to spare.
int ContentWidth(const QTableView& view, int col) {
  // The view's model holds only the data rows, and the title comes from the header. Each is
  // measured in its own font, since the two may differ.
  const QAbstractItemModel& model = *view.model();
  const QHeaderView& header = *view.horizontalHeader();
  // Doubled for the left and right sides. With a style margin of 2 this gives 2 * (2 + 1) = 6, so
  // a cell text 50 pixels wide asks for 50 + 6 + 2 = 58.
  const int cellMargin = 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
  const int titleMargin = 2 * view.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
  int width = header.fontMetrics().horizontalAdvance(model.headerData(col, Qt::Horizontal).toString()) + titleMargin;
  for (int row = 0; row < model.rowCount(); ++row)
    width = std::max(width, view.fontMetrics().horizontalAdvance(model.index(row, col).data().toString()) + cellMargin);
  return width + 2;
}

// Leaves `value` untouched on failure. The lower bound is one further from zero than the upper, as
// for a two's complement integer: with limit 32767, "-32768" passes and "32768" does not. "12a"
// fails because strtol stops at the "a"; empty text needs its own test, as strtol ends at the
// terminator there and would give 0.
bool ReadWhole(const CString& text, long limit, long& value) {
  char* end = nullptr;
  const long v = std::strtol(text.GetString(), &end, 10);
  if (text.IsEmpty() || *end || v > limit || v < -limit - 1) return false;
  value = v;
  return true;
}
}  // namespace

BEGIN_MESSAGE_MAP(CAccountBookDlg, CBaseTitleDialog_TN)
  ON_BN_CLICKED(kButtonAdd, OnButtonAdd)
  ON_BN_CLICKED(kButtonRename, OnButtonRename)
  ON_BN_CLICKED(kButtonDelete, OnButtonDelete)
  ON_BN_CLICKED(kButtonSelectGoods, OnButtonSelectGoods)
  ON_BN_CLICKED(kButtonStockLimit, OnButtonStockLimit)
  ON_BN_CLICKED(kButtonPurview, OnButtonPurview)
  ON_BN_CLICKED(kButtonNewId, OnButtonNewId)
END_MESSAGE_MAP()

CAccountBookDlg::CAccountBookDlg(const std::string& bookPath, const host::BookFacts& facts, CWnd* pParent)
    : CBaseTitleDialog_TN(IDD, pParent), m_strBook(host::GbkForDisplay(bookPath)) {
  // Only members are set here, since the controls do not exist yet; the first data exchange shows
  // them. The category and goods counts are left to RefreshCounts, which asks the database.
  m_strTitle = GBK("帐簿与货物分类");
  m_nTitleBmpID = kCategoryIcon;
  m_strVersion.Format("%d", facts.dataVersion);
  m_strNewID = FF::MakeDbID();
}

// One exchange moves all the text fields together: UpdateData(TRUE) reads every edit into its
// member, and UpdateData(FALSE) overwrites every control with its member.
void CAccountBookDlg::DoDataExchange(CDataExchange* pDX) {
  CBaseTitleDialog_TN::DoDataExchange(pDX);
  DDX_Control(pDX, kTreeLeft, m_treeLeft);
  DDX_Control(pDX, kTreeRight, m_treeRight);
  DDX_Control(pDX, kChosenFrame, m_gridChosen);
  DDX_Text(pDX, 20001, m_strBook);
  DDX_Text(pDX, 20002, m_strVersion);
  DDX_Text(pDX, 20003, m_strCategories);
  DDX_Text(pDX, 20004, m_strGoods);
  DDX_Text(pDX, 20005, m_strNewID);
  DDX_Text(pDX, kEditName, m_strName);
  DDX_Text(pDX, kEditOperator, m_strOperator);
  DDX_Text(pDX, kEditRight, m_strRight);
  DDX_Text(pDX, kStaticPurview, m_strPurview);
}

BOOL CAccountBookDlg::OnInitDialog() {
  // Must come first: the base class runs the exchange that attaches the trees and the grid to
  // their windows, and the calls below need those windows.
  CBaseTitleDialog_TN::OnInitDialog();
  m_treeLeft.CreateSortTree(true);
  m_treeRight.CreateSortTree(true);
  m_gridChosen.CreateData();
  m_gridChosen.SetCols(kChosenCols);
  for (int col = 0; col < kChosenCols; ++col) {
    m_gridChosen.SetColWidth(col, kChosenWidths[col]);
    m_gridChosen.SetCellValue(0, col, ChosenTitle(col));
  }
  ShowChosen();
  RefreshCounts();
  return TRUE;
}

// Counts again from the database instead of adjusting the old figures, so the numbers also take in
// changes made elsewhere.
void CAccountBookDlg::RefreshCounts() {
  host::DatabaseCall([&] {
    m_strCategories.Format("%ld", host::QueryNumber("SELECT COUNT(*) FROM [Sort]", 0));
    m_strGoods.Format("%ld", host::QueryNumber("SELECT COUNT(*) FROM Goods", 0));
  });
  UpdateData(FALSE);
}

// The left tree wins when both have a selection; the right one is asked only if the left has none
// or a null item. Returns -1 when neither gives a category, which callers test as a negative id.
long CAccountBookDlg::SelectedSortId() {
  for (CGoodsSortTreeCtrl_TN* tree : {&m_treeLeft, &m_treeRight}) {
    HTREEITEM item = tree->GetSelectedItem();
    if (item && !tree->IsNullItem(item)) return tree->GetItemSortID(item);
  }
  return -1;
}

void CAccountBookDlg::OnButtonAdd() {
  UpdateData(TRUE);
  const long parent = SelectedSortId();
  if (parent < 0) {
    ShowTipOnCtrl(kTreeLeft, GBK("需要选择分类"), GBK("请先选择上级分类。"), kErrorIcon);
    return;
  }
  const CString name = m_strName.IsEmpty() ? GBK("新分类") : m_strName;
  host::NewCategory added;
  // The database comes first: when no code can be given the handler returns here, and the trees
  // still match the stored rows.
  if (host::AddCategory(parent, name, added) < 0) {
    ShowTipOnCtrl(kButtonAdd, GBK("无法添加"), GBK("该分类下已没有可用的编码。"), kErrorIcon);
    return;
  }
  m_nLastAddedId = added.id;
  // Takes the id and code that AddCategory filled in, so the new item carries the same values as
  // the stored row.
  CGoodsSortTreeCtrl_TN::Match_AddSortItem(parent, name, added.id, added.grade);
  for (CGoodsSortTreeCtrl_TN* tree : {&m_treeLeft, &m_treeRight})  // let the clerk see it
    if (HTREEITEM item = tree->FindItemBySortID(parent)) tree->Expand(item, TVE_EXPAND);
  RefreshCounts();
}

void CAccountBookDlg::OnButtonRename() {
  UpdateData(TRUE);
  const long id = SelectedSortId();
  if (id < 0 || m_strName.IsEmpty()) {
    ShowTipOnCtrl(kEditName, GBK("需要名称"), GBK("请选择分类并输入新名称。"), kErrorIcon);
    return;
  }
  host::RenameCategory(id, m_strName);
  m_treeLeft.Match_SetItemText(id, m_strName);
}

void CAccountBookDlg::OnButtonDelete() {
  const long id = SelectedSortId();
  // The id is tested first, so DeleteCategory is not called without a selection; both cases end in
  // the same tip.
  if (id < 0 || !host::DeleteCategory(id)) {
    ShowTipOnCtrl(kButtonDelete, GBK("不能删除"), GBK("根分类和仍有货物的分类不能删除。"), kErrorIcon);
    return;
  }
  m_treeLeft.Match_DeleteSortItem(id);
  RefreshCounts();
}

// m_pRunning points at the caller's local dialog, so it is set only while DoModal runs and cleared
// before the caller can destroy the object.
INT_PTR CAccountBookDlg::RunModule(CDialog& dialog) {
  m_pRunning = &dialog;
  const INT_PTR result = dialog.DoModal();
  m_pRunning = nullptr;
  return result;
}

void CAccountBookDlg::OnButtonSelectGoods() {
  CSelectGoodsDlg_TN dialog(this);
  for (const ChosenGoods& goods : m_chosen) dialog.AddNoSelectGoods(goods.id);  // chosen once is enough
  RunModule(dialog);
  // The records are ours: copy and release every one (there are none after Cancel).
  std::vector<ChosenGoods> handed;
  while (!dialog.m_listGoods.IsEmpty()) {
    SELECTGOODS* record = dialog.m_listGoods.RemoveHead();
    // The fields follow the member order of ChosenGoods, and are copied before the record is
    // deleted.
    handed.push_back({record->nID, record->strCode, record->strName, record->strSpec, record->strUnit,
                      record->strInPrice, record->strOutPrice});
    delete record;
  }
  AddChosen(handed);
}

void CAccountBookDlg::AddChosen(const std::vector<ChosenGoods>& goods) {
  m_chosen.insert(m_chosen.end(), goods.begin(), goods.end());
  ShowChosen();
}

void CAccountBookDlg::ShowChosen() {
  // Row 0 holds the titles, so item i goes to row i + 1, and an empty list still leaves one row.
  m_gridChosen.SetRows(static_cast<int>(m_chosen.size()) + 1);
  for (size_t i = 0; i < m_chosen.size(); ++i) {
    const ChosenGoods& goods = m_chosen[i];
    const int row = static_cast<int>(i) + 1;
    // Keeps the goods id with the row; OnButtonStockLimit reads it back from the focused row.
    m_gridChosen.SetRowData(row, static_cast<unsigned long>(goods.id));
    const CString* cells[] = {&goods.code, &goods.name, &goods.spec, &goods.unit, &goods.inPrice, &goods.outPrice};
    for (int col = 1; col < kChosenCols; ++col) m_gridChosen.SetCellValue(row, col, *cells[col - 1]);
  }
  m_gridChosen.ReDraw();
  // Fitted after the cells are filled, because the measuring reads their texts. Without a view the
  // widths stay as they are. The cap of 2000 keeps one very long text from taking over the grid
  // and keeps the value within a short.
  if (const QTableView* view = m_gridChosen.View()) {
    for (int col = 1; col < kChosenCols; ++col)
      m_gridChosen.SetColWidth(col,
                               static_cast<short>(std::clamp<int>(ContentWidth(*view, col), kChosenWidths[col], 2000)));
  }
}

void CAccountBookDlg::OnButtonStockLimit() {
  // The goods item of the focused row; without one the clerk picks it through the caption link.
  CAeGoodsStockWarnDlg_TN dialog(this);
  const int row = m_gridChosen.GetFocusRow();
  // Row 0 is the title row, so only a row above it has a goods id to pass on.
  if (row > 0) dialog.m_nGoodsID = static_cast<int>(m_gridChosen.GetRowData(row));
  RunModule(dialog);
}

void CAccountBookDlg::OnButtonPurview() {
  UpdateData(TRUE);
  long op = 0, right = 0;
  // The limits match the casts below: 2147483647 for the 32-bit operator number and 32767 for the
  // 16-bit right, so neither cast can change the value.
  if (!ReadWhole(m_strOperator, 2147483647L, op) || !ReadWhole(m_strRight, 32767, right)) {
    ShowTipOnCtrl(kEditOperator, GBK("需要数字"), GBK("操作员编号与权限代码都须是整数。"), kErrorIcon);
    return;
  }
  const bool holds = FF::IsPurview(KVCtn(), static_cast<std::int32_t>(op), static_cast<std::int16_t>(right));
  // The temporary CString behind GetString lives until the end of the full statement, so the
  // format stays valid during the call. Both formats take the two numbers in the same order.
  m_strPurview.Format(holds ? GBK("操作员 %ld 拥有权限 %ld。").GetString() : GBK("操作员 %ld 没有权限 %ld。").GetString(),
                      op, right);
  UpdateData(FALSE);
}

void CAccountBookDlg::OnButtonNewId() {
  m_strNewID = FF::MakeDbID();
  UpdateData(FALSE);
}

// Selects in the left tree because SelectedSortId looks there first, so the next button press acts
// on this category. False when the id has no item or the selection fails.
bool CAccountBookDlg::SelectCategory(long sortId) {
  HTREEITEM item = m_treeLeft.FindItemBySortID(sortId);
  return item && m_treeLeft.SelectItem(item);
}

// Changes only the control; m_strName follows when a handler calls UpdateData(TRUE).
void CAccountBookDlg::TypeCategoryName(const CString& name) {
  if (CWnd* edit = GetDlgItem(kEditName)) edit->SetWindowText(name);
}

void CAccountBookDlg::TypeOperatorAndRight(const CString& op, const CString& right) {
  if (CWnd* edit = GetDlgItem(kEditOperator)) edit->SetWindowText(op);
  if (CWnd* edit = GetDlgItem(kEditRight)) edit->SetWindowText(right);
}

// SendMessage returns only after the handler has finished, so pressing a button that opens a modal
// dialog blocks until that dialog closes.
void CAccountBookDlg::PressButton(UINT id) {
  if (CWnd* button = GetDlgItem(id)) button->SendMessage(BM_CLICK);
}

// Takes grid rows, where 0 is the title row, while the view's model counts data rows from 0: grid
// row 3 is model row 2. Row 0 therefore means no focused item and clears the current index. The
// final comparison reports whether the grid really took the focus.
bool CAccountBookDlg::FocusChosenRow(int row) {
  QTableView* view = m_gridChosen.View();
  if (!view || row < 0 || row >= m_gridChosen.GetRows()) return false;
  if (row == 0) {
    view->selectionModel()->clearCurrentIndex();
  } else {
    view->setCurrentIndex(view->model()->index(row - 1, 1));
  }
  return m_gridChosen.GetFocusRow() == row;
}
