#include "dialogs/stock_limit_dialog.h"

#include "dialogs/select_goods_dialog.h"
#include "dialogs/stock_limit_text.h"
#include "frame/database_access.h"
#include "platform/afx/data_exchange.h"
#include "platform/afx/variant_text.h"
#include "utilities/decimal_text.h"

namespace {

constexpr int kTitleBmpID = 10006;
constexpr UINT kNameEdit = 10000;
constexpr UINT kUpperEdit = 10003;
constexpr UINT kGoodsCaption = 10013;
const char* const kErrorIcon = MAKEINTRESOURCE(32513);

// Name and specification as plain text; NULL gives "".
CString FieldText(_RecordsetPtr& set, const char* field) {
  const _variant_t value = set->GetCollect(field);
  return value.IsNull() ? CString() : VariantText(value);
}

// A limit as the stored digits, grouped by three; NULL gives "".
CString LimitText(_RecordsetPtr& set, const char* field) { return GetFieldDecimalText(set, field, -1, false, true); }

// The value stored for a cleaned limit: the text itself, converted by the book to its decimal
// type, or NULL (no limit) for an empty one.
_variant_t LimitValue(const CString& cleaned) {
  return cleaned.IsEmpty() ? _variant_t::Null() : _variant_t(cleaned.GetString());
}

CString GoodsQuery(int nGoodsID) {
  CString sql;
  sql.Format("SELECT * FROM Goods WHERE nID_Gd=%d", nGoodsID);
  return sql;
}

}  // namespace

BEGIN_MESSAGE_MAP(CAeGoodsStockWarnDlg_TN, CBaseTitleDialog_TN)
  ON_STN_CLICKED(kGoodsCaption, OnStaticGoods)
END_MESSAGE_MAP()

CAeGoodsStockWarnDlg_TN::CAeGoodsStockWarnDlg_TN(CWnd* pParent)
    : CBaseTitleDialog_TN(IDD, pParent), m_nGoodsID(-1) {
  m_strTitle = GBK("货物库存上下限警告设置");
  m_nTitleBmpID = kTitleBmpID;
}

CAeGoodsStockWarnDlg_TN::~CAeGoodsStockWarnDlg_TN() = default;

void CAeGoodsStockWarnDlg_TN::DoDataExchange(CDataExchange* pDX) {
  CBaseTitleDialog_TN::DoDataExchange(pDX);
  DDX_Control(pDX, kGoodsCaption, m_stcGoods);
  DDX_Text(pDX, 10000, m_strName);
  DDX_Text(pDX, 10001, m_strSpec);
  DDX_Text(pDX, 10002, m_strLower);
  DDX_Text(pDX, 10003, m_strUpper);
}

BOOL CAeGoodsStockWarnDlg_TN::OnInitDialog() {
  CBaseTitleDialog_TN::OnInitDialog();
  if (m_nGoodsID <= 0) return TRUE;
  ReadGoodsRow(true);
  UpdateData(FALSE);
  return TRUE;
}

void CAeGoodsStockWarnDlg_TN::ReadGoodsRow(bool bNameAndSpec) {
  GuardDatabase([&] {
    OpenQuery(m_Set, GoodsQuery(m_nGoodsID), m_Ctn);
    if (bNameAndSpec) {
      m_strName = FieldText(m_Set, "sName_Gd");
      m_strSpec = FieldText(m_Set, "sSpec_Gd");
    }
    m_strLower = LimitText(m_Set, "deLowerStock_Gd");
    m_strUpper = LimitText(m_Set, "deUpperStock_Gd");
    m_Set->Close();
  });
}

void CAeGoodsStockWarnDlg_TN::OnOK() {
  UpdateData(TRUE);
  m_strLower = CleanLimitText(m_strLower);
  m_strUpper = CleanLimitText(m_strUpper);

  if (m_nGoodsID <= 0) {
    ShowTipOnCtrl(kNameEdit, GBK("需要指定货物"), GBK("请选择货物。"), kErrorIcon);
    return;
  }
  // The limits are checked as the book will hold them, at the scales of their columns.
  int nLowerScale = -1, nUpperScale = -1;
  ReadLimitScales(nLowerScale, nUpperScale);
  const LimitNumber lower(m_strLower, nLowerScale), upper(m_strUpper, nUpperScale);
  if (!m_strUpper.IsEmpty() && upper.IsZero()) {
    ShowTipOnCtrl(kUpperEdit, GBK("库存上限错误"), GBK("库存上限不能等于零。"), kErrorIcon);
    return;
  }
  if (!m_strLower.IsEmpty() && !m_strUpper.IsEmpty() && !upper.IsGreaterThan(lower)) {
    ShowTipOnCtrl(kUpperEdit, GBK("库存上/下限错误"), GBK("库存上限必须大于库存下限。"), kErrorIcon);
    return;
  }

  StoreLimits();
  CBaseTitleDialog_TN::OnOK();
}

void CAeGoodsStockWarnDlg_TN::ReadLimitScales(int& nLowerScale, int& nUpperScale) {
  GuardDatabase([&] {
    OpenQuery(m_Set, GoodsQuery(m_nGoodsID), m_Ctn);
    nLowerScale = m_Set->GetFieldScale("deLowerStock_Gd");
    nUpperScale = m_Set->GetFieldScale("deUpperStock_Gd");
    m_Set->Close();
  });
}

void CAeGoodsStockWarnDlg_TN::StoreLimits() {
  // The write lock is taken before the row is read, so the row cannot change between the read
  // and the update; an error leaves the transaction open, and it ends with the process.
  GuardDatabase([&] {
    m_Ctn->BeginTrans();
    OpenQuery(m_Set, GoodsQuery(m_nGoodsID), m_Ctn);
    m_Set->PutCollect("deLowerStock_Gd", LimitValue(m_strLower));
    m_Set->PutCollect("deUpperStock_Gd", LimitValue(m_strUpper));
    m_Set->Update();
    m_Set->Close();
    m_Ctn->CommitTrans();
  });
}

void CAeGoodsStockWarnDlg_TN::OnStaticGoods() {
  CSelectGoodsDlg_TN dlg;
  dlg.m_bForceImmSelect = true;
  if (dlg.DoModal() != IDOK || dlg.m_listGoods.IsEmpty()) return;

  const SELECTGOODS* pGoods = dlg.m_listGoods.GetHead();
  m_nGoodsID = static_cast<int>(pGoods->nID);
  m_strName = pGoods->strName;
  m_strSpec = pGoods->strSpec;
  // The records are the caller's.
  for (POSITION pos = dlg.m_listGoods.GetHeadPosition(); pos;) delete dlg.m_listGoods.GetNext(pos);
  dlg.m_listGoods.RemoveAll();

  ReadGoodsRow(false);
  UpdateData(FALSE);
}
