#include "host/account_dialog.h"

#include "host/category_editor.h"
#include "host/host_database.h"
#include "host/host_text.h"
#include "platform/afx/data_exchange.h"
#include "utilities/ff.h"

namespace {
constexpr UINT kTreeLeft = 20010, kTreeRight = 20011, kEditName = 20014;
constexpr UINT kButtonAdd = 20020, kButtonRename = 20021, kButtonDelete = 20022;
constexpr UINT kCategoryIcon = 10004;
}  // namespace

BEGIN_MESSAGE_MAP(CAccountBookDlg, CBaseTitleDialog_TN)
  ON_BN_CLICKED(kButtonAdd, OnButtonAdd)
  ON_BN_CLICKED(kButtonRename, OnButtonRename)
  ON_BN_CLICKED(kButtonDelete, OnButtonDelete)
END_MESSAGE_MAP()

CAccountBookDlg::CAccountBookDlg(const std::string& bookPath, const host::BookFacts& facts, CWnd* pParent)
    : CBaseTitleDialog_TN(IDD, pParent), m_strBook(host::GbkForDisplay(bookPath)) {
  m_strTitle = GBK("帐簿与货物分类");
  m_nTitleBmpID = kCategoryIcon;
  m_strVersion.Format("%d", facts.dataVersion);
  m_strNewID = FF::MakeDbID();
}

void CAccountBookDlg::DoDataExchange(CDataExchange* pDX) {
  CBaseTitleDialog_TN::DoDataExchange(pDX);
  DDX_Control(pDX, kTreeLeft, m_treeLeft);
  DDX_Control(pDX, kTreeRight, m_treeRight);
  DDX_Text(pDX, 20001, m_strBook);
  DDX_Text(pDX, 20002, m_strVersion);
  DDX_Text(pDX, 20003, m_strCategories);
  DDX_Text(pDX, 20004, m_strGoods);
  DDX_Text(pDX, 20005, m_strNewID);
  DDX_Text(pDX, kEditName, m_strName);
}

BOOL CAccountBookDlg::OnInitDialog() {
  CBaseTitleDialog_TN::OnInitDialog();
  m_treeLeft.CreateSortTree(true);
  m_treeRight.CreateSortTree(true);
  RefreshCounts();
  return TRUE;
}

void CAccountBookDlg::RefreshCounts() {
  host::DatabaseCall([&] {
    m_strCategories.Format("%ld", host::QueryNumber("SELECT COUNT(*) FROM [Sort]", 0));
    m_strGoods.Format("%ld", host::QueryNumber("SELECT COUNT(*) FROM Goods", 0));
  });
  UpdateData(FALSE);
}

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
    ShowTipOnCtrl(kTreeLeft, GBK("需要选择分类"), GBK("请先选择上级分类。"), MAKEINTRESOURCE(32513));
    return;
  }
  const CString name = m_strName.IsEmpty() ? GBK("新分类") : m_strName;
  host::NewCategory added;
  if (host::AddCategory(parent, name, added) < 0) {
    ShowTipOnCtrl(kButtonAdd, GBK("无法添加"), GBK("该分类下已没有可用的编码。"), MAKEINTRESOURCE(32513));
    return;
  }
  m_nLastAddedId = added.id;
  CGoodsSortTreeCtrl_TN::Match_AddSortItem(parent, name, added.id, added.grade);
  for (CGoodsSortTreeCtrl_TN* tree : {&m_treeLeft, &m_treeRight})  // let the clerk see it
    if (HTREEITEM item = tree->FindItemBySortID(parent)) tree->Expand(item, TVE_EXPAND);
  RefreshCounts();
}

void CAccountBookDlg::OnButtonRename() {
  UpdateData(TRUE);
  const long id = SelectedSortId();
  if (id < 0 || m_strName.IsEmpty()) {
    ShowTipOnCtrl(kEditName, GBK("需要名称"), GBK("请选择分类并输入新名称。"), MAKEINTRESOURCE(32513));
    return;
  }
  host::RenameCategory(id, m_strName);
  m_treeLeft.Match_SetItemText(id, m_strName);
}

void CAccountBookDlg::OnButtonDelete() {
  const long id = SelectedSortId();
  if (id < 0 || !host::DeleteCategory(id)) {
    ShowTipOnCtrl(kButtonDelete, GBK("不能删除"), GBK("根分类和仍有货物的分类不能删除。"), MAKEINTRESOURCE(32513));
    return;
  }
  m_treeLeft.Match_DeleteSortItem(id);
  RefreshCounts();
}

bool CAccountBookDlg::SelectCategory(long sortId) {
  HTREEITEM item = m_treeLeft.FindItemBySortID(sortId);
  return item && m_treeLeft.SelectItem(item);
}

void CAccountBookDlg::TypeCategoryName(const CString& name) {
  if (CWnd* edit = GetDlgItem(kEditName)) edit->SetWindowText(name);
}

void CAccountBookDlg::PressButton(UINT id) {
  if (CWnd* button = GetDlgItem(id)) button->SendMessage(BM_CLICK);
}
