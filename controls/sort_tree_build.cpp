#include "controls/sort_tree_build.h"

#include <cstring>
#include <vector>

#include "frame/database_access.h"
#include "frame/shared_state.h"
#include "platform/afx/variant_text.h"

namespace {

// Fields of the current row; each raises _com_error for NULL or a value of no such type.
long SortId(_RecordsetPtr& set) { return set->GetCollect("nID_Sort"); }
CString SortText(_RecordsetPtr& set, const char* field) {
  return VariantText(set->GetCollect(field));
}

bool SamePrefix(const CString& a, const CString& b, int length) {
  return std::memcmp(a.GetString(), b.GetString(), static_cast<std::size_t>(length)) == 0;
}

}  // namespace

void BuildSortTree(CTreeCtrl& tree, bool expandRoot, const AttachSortRecord& attach) {
  const HTREEITEM root = GuardDatabase([&] {
    _RecordsetPtr& set = KVSet();
    CString sql = "SELECT * FROM [Sort] WHERE sGrade_Sort=''";
    OpenQuery(set, sql, KVCtn());
    const long rootId = SortId(set);
    const CString rootGrade = SortText(set, "sGrade_Sort");
    const CString rootName = SortText(set, "sName_Sort");
    const HTREEITEM rootItem = tree.InsertItem(rootName, TVI_ROOT, TVI_LAST);
    attach(rootItem, rootId, rootGrade);
    set->Close();

    sql.Format("SELECT * FROM [Sort] WHERE nID_Sort<>%d ORDER BY sGrade_Sort", static_cast<int>(rootId));
    OpenQuery(set, sql, KVCtn());
    // The stack holds the ancestors of the last placed item, from the root down to its parent.
    CString lastCode;
    HTREEITEM lastItem = rootItem;
    HTREEITEM parent = nullptr;
    std::vector<HTREEITEM> ancestors;
    while (!set->IsEOF()) {
      const CString code = SortText(set, "sGrade_Sort");
      // Copied into the item at its own length: a converted text may hold spare room.
      const CString name = SortText(set, "sName_Sort");
      const long id = SortId(set);
      const int n = code.GetLength();
      const int m = lastCode.GetLength();
      bool placed = false;
      if (n > m) {
        if (n - m == 2 && SamePrefix(code, lastCode, m)) {
          ancestors.push_back(lastItem);
          parent = lastItem;
          placed = true;
        }
      } else if (n < m) {
        if (n >= 2 && (m - n) % 2 == 0 && SamePrefix(code, lastCode, n - 2)) {
          ancestors.resize(ancestors.size() - static_cast<std::size_t>((m - n) / 2));
          parent = ancestors.back();
          placed = true;
        }
      } else {
        placed = true;  // beside the last item, codes not compared
      }
      if (placed) {
        const HTREEITEM item = tree.InsertItem(name, 1, 1, parent ? parent : TVI_ROOT, TVI_LAST);
        attach(item, id, code);
        lastItem = item;
        lastCode = code;
      }
      set->MoveNext();
    }
    set->Close();
    return rootItem;
  });
  if (expandRoot) tree.Expand(root, TVE_EXPAND);
}
