/*
 * Sets up and tears down the goods selection dialog, and maps its controls and messages to
 * members. On opening, the stored settings are read, both grids are laid out, the category tree is
 * filled and the layout follows the selection mode. The goods list starts with its title row only,
 * since no fill is started here. Closing releases the tree's records, stops a fill still under way
 * and writes the settings back. The exclusion set kept here is what the list's fill leaves out.
 */
#include "dialogs/select_goods_dialog.h"

#include "dialogs/select_goods_text.h"
#include "frame/settings_file.h"
#include "platform/ado/key_cursor.h"
#include "platform/afx/data_exchange.h"

namespace {
constexpr char kSection[] = "SelectGoods";
constexpr int kListCols = 8;
// Widths of columns 0 to 5 only; columns 6 and 7, the prices, are hidden and get none.
constexpr short kColWidths[] = {20, 70, 100, 90, 70, 50};
// The longest keyword: the book matches LIKE patterns of at most 50,000 bytes, and a character
// of code page 936 takes at most 3 of them there; a longer pattern would end the process.
constexpr WPARAM kKeyLimit = 16000;
}  // namespace

BEGIN_MESSAGE_MAP(CSelectGoodsDlg_TN, CDialog)
  ON_NOTIFY(TVN_SELCHANGED, 10004, OnSelchangedTree)
  ON_BN_CLICKED(10008, OnButtonSelect)
  ON_BN_CLICKED(10009, OnButtonRemove)
  ON_BN_CLICKED(10006, OnButtonDemand)
  ON_BN_CLICKED(10012, OnCheckImmSelect)
  ON_WM_DESTROY()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CSelectGoodsDlg_TN::CSelectGoodsDlg_TN(CWnd* pParent)
    : CDialog(IDD, pParent),
      m_bForceImmSelect(false),
      m_nDemandType(0),
      m_bImmSelect(0),
      m_bOrderAsc(true) {}

CSelectGoodsDlg_TN::~CSelectGoodsDlg_TN() = default;

// The exclusions are a set: adding an id twice keeps one entry, so a single removal lifts it, and
// removing an absent id changes nothing.
void CSelectGoodsDlg_TN::AddNoSelectGoods(long nGoodsID) { m_mapNoSelect.insert(nGoodsID); }

void CSelectGoodsDlg_TN::RemoveNoSelectGoods(long nGoodsID) { m_mapNoSelect.erase(nGoodsID); }

void CSelectGoodsDlg_TN::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // The first exchange, run from CDialog::OnInitDialog, attaches these members to their windows;
  // the grids and the tree can't be set up before it.
  DDX_Control(pDX, 10007, m_gridSelected);
  DDX_Control(pDX, 10005, m_gridGoods);
  DDX_Control(pDX, 10004, m_treeSort);
  DDX_CBIndex(pDX, 10011, m_nDemandType);
  DDX_Text(pDX, 10010, m_strKey);
  DDX_Check(pDX, 10012, m_bImmSelect);
}

CString CSelectGoodsDlg_TN::GetColName(int nCol) {
  switch (nCol) {
    case 1: return GBK("编号");
    case 2: return GBK("名称");
    case 3: return GBK("规格");
    case 4: return GBK("分类");
    case 5: return GBK("单位");
    default: return CString();
  }
}

CString CSelectGoodsDlg_TN::OrderTitle(int nCol) {
  return " " + GetColName(nCol) + (m_bOrderAsc ? GBK("↓") : GBK("↑"));
}

BOOL CSelectGoodsDlg_TN::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CWnd* key = GetDlgItem(10010)) key->SendMessage(EM_LIMITTEXT, kKeyLimit);

  m_bImmSelect = KVGetPrivateProfileInt(kSection, "ImmSelect", 0) != 0 ? 1 : 0;
  m_nDemandType = static_cast<int>(KVGetPrivateProfileInt(kSection, "DemandType", 0));
  // Keeps the index within the combo's three entries: a stored 7 becomes 2, a stored -1 becomes 0.
  if (m_nDemandType < 0) m_nDemandType = 0;
  if (m_nDemandType > 2) m_nDemandType = 2;
  char order[100] = {};
  KVGetPrivateProfileString(kSection, "OrderField", "Code", order, sizeof order);
  m_strOrderField = order;
  m_bOrderAsc = KVGetPrivateProfileInt(kSection, "OrderAsc", 1) != 0;

  // Both grids alike up to the alignments; the keys and title links belong to the list.
  for (CVeloraGrid* grid : {&m_gridGoods, &m_gridSelected}) {
    grid->CreateData();
    grid->SetInterface(this);
    grid->SetRows(1);
    grid->SetCols(kListCols);
    grid->SetFixRows(1);
    grid->SetFixCols(1);
    for (int col = 0; col <= 5; ++col) grid->SetColWidth(col, kColWidths[col]);
    for (int col = 1; col <= 5; ++col) grid->SetCellValue(0, col, GetColName(col));
    grid->SetColHide(6, true);
    grid->SetColHide(7, true);
    for (int col = 1; col <= 3; ++col) grid->SetColAlignment(col, 1);
    // Only the list fetches its cells by goods id; the chosen grid receives its cells from
    // CopyRow.
    if (grid == &m_gridGoods) {
      m_gridGoods.SetRowSource(this);
      m_gridGoods.SetColKey(1, "Code");
      m_gridGoods.SetColKey(2, "Name");
      m_gridGoods.SetColKey(3, "Spec");
      for (int col = 1; col <= 3; ++col) m_gridGoods.SetCellTextLink(0, col, true);
    }
  }

  int orderCol = m_gridGoods.LookupCol(m_strOrderField);
  // An unknown stored key marks column 1, which agrees with GetUseOrderField falling back to
  // sCode_Gd.
  if (orderCol == -1) orderCol = 1;
  m_gridGoods.SetCellValue(0, orderCol, OrderTitle(orderCol));

  UpdateSortTree();

  if (m_bForceImmSelect) {
    m_bImmSelect = 1;
    if (CWnd* check = GetDlgItem(10012)) check->ShowWindow(SW_HIDE);
  }
  // Must precede OnCheckImmSelect, which starts with UpdateData(TRUE) and would otherwise
  // overwrite the loaded settings with the controls' initial state.
  UpdateData(FALSE);
  OnCheckImmSelect();
  return TRUE;
}

void CSelectGoodsDlg_TN::OnDestroy() {
  // The first top-level item's branch, and those of further top-level items (a second category
  // with the empty code), so that no record is left behind.
  for (HTREEITEM item = m_treeSort.GetRootItem(); item; item = m_treeSort.GetNextSiblingItem(item))
    DeleteSortTreeData(item);
  if (m_listIds) m_listIds->Close();
  CDialog::OnDestroy();
  // A forced mode is the caller's choice, so the clerk's stored one is left alone.
  if (!m_bForceImmSelect) KVWritePrivateProfileInt(kSection, "ImmSelect", m_bImmSelect);
  KVWritePrivateProfileInt(kSection, "DemandType", m_nDemandType);
  KVWritePrivateProfileString(kSection, "OrderField", m_strOrderField);
  KVWritePrivateProfileInt(kSection, "OrderAsc", m_bOrderAsc ? 1 : 0);
}

void CSelectGoodsDlg_TN::OnGridChangeSel(int /*nRow*/, int /*nCol*/, int /*nSelCount*/) {}
