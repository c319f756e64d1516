#include "controls/sort_tree_build.h"

#include <cstring>
#include <utility>
#include <vector>

#include "frame/database_access.h"
#include "frame/shared_state.h"

namespace {

// The fields a category row is read by, looked up once per query. Reading raises _com_error for
// NULL or a value of no such type.
struct SortFields {
  explicit SortFields(_RecordsetPtr& set)
      : id(set->GetFieldOrdinal("nID_Sort")),
        grade(set->GetFieldOrdinal("sGrade_Sort")),
        name(set->GetFieldOrdinal("sName_Sort")) {}
  long id, grade, name;
};
long SortId(_RecordsetPtr& set, const SortFields& fields) { return FieldLongAt(set, fields.id); }

bool SamePrefix(const CString& a, const CString& b, int length) {
  return std::memcmp(a.GetString(), b.GetString(), static_cast<std::size_t>(length)) == 0;
}

}  // namespace

void BuildSortTree(CTreeCtrl& tree, bool expandRoot, const AttachSortRecord& attach) {
  const HTREEITEM root = GuardDatabase([&] {
    _RecordsetPtr& set = KVSet();
    CString sql = "SELECT * FROM [Sort] WHERE sGrade_Sort=''";
    OpenQuery(set, sql, KVCtn());
    const SortFields rootFields(set);
    const long rootId = SortId(set, rootFields);
    const CString rootGrade = FieldTextAt(set, rootFields.grade);
    const CString rootName = FieldTextAt(set, rootFields.name);
    const HTREEITEM rootItem = tree.InsertItem(rootName, TVI_ROOT, TVI_LAST);
    attach(rootItem, rootId, rootGrade);
    set->Close();

    sql.Format("SELECT * FROM [Sort] WHERE nID_Sort<>%d ORDER BY sGrade_Sort", static_cast<int>(rootId));
    OpenQuery(set, sql, KVCtn());
    const SortFields fields(set);
    // The stack holds the ancestors of the last placed item, from the root down to its parent.
    CString lastCode;
    HTREEITEM lastItem = rootItem;
    HTREEITEM parent = nullptr;
    std::vector<HTREEITEM> ancestors;
    while (!set->IsEOF()) {
      // In the order of the table's columns, which the recordset reads fastest.
      const long id = SortId(set, fields);
      CString name = FieldTextAt(set, fields.name);
      const CString code = FieldTextAt(set, fields.grade);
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
        const HTREEITEM item = tree.InsertItem(std::move(name), 1, 1, parent ? parent : TVI_ROOT, TVI_LAST);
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
