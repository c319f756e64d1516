#include "controls/sort_tree_build.h"

#include <cstring>
#include <utility>
#include <vector>

#include "controls/sort_records.h"
#include "frame/database_access.h"
#include "frame/shared_state.h"

namespace {

// The fields a category row is read by, in the order of the table's columns, which the
// recordset reads fastest. Reading raises _com_error for NULL or a value of no such type.
struct SortFields {
  explicit SortFields(_RecordsetPtr& set)
      : reader(set), id(reader.AddNumber("nID_Sort")), name(reader.AddText("sName_Sort")), grade(reader.AddText("sGrade_Sort")) {}
  RowFieldReader reader;
  int id, name, grade;
};

bool SamePrefix(const CString& a, const CString& b, int length) {
  return std::memcmp(a.GetString(), b.GetString(), static_cast<std::size_t>(length)) == 0;
}

}  // namespace

void BuildSortTree(CTreeCtrl& tree, bool expandRoot) {
  const HTREEITEM root = GuardDatabase([&] {
    _RecordsetPtr& set = KVSet();
    CString sql = "SELECT * FROM [Sort] WHERE sGrade_Sort=''";
    OpenQuery(set, sql, KVCtn());
    SortFields root(set);
    root.reader.ReadRow();
    const long rootId = root.reader.Number(root.id);
    const HTREEITEM rootItem = tree.InsertItem(root.reader.Text(root.name), TVI_ROOT, TVI_LAST);
    sorttree::AttachRecord(tree, rootItem, rootId, root.reader.TakeText(root.grade));
    set->Close();

    sql.Format("SELECT * FROM [Sort] WHERE nID_Sort<>%d ORDER BY sGrade_Sort", static_cast<int>(rootId));
    OpenQuery(set, sql, KVCtn());
    SortFields row(set);
    // The stack holds the ancestors of the last placed item, from the root down to its parent.
    // The last code is the one its item's record took.
    const CString noCode;
    const CString* lastCode = &noCode;
    HTREEITEM lastItem = rootItem;
    HTREEITEM parent = nullptr;
    std::vector<HTREEITEM> ancestors;
    while (!set->IsEOF()) {
      row.reader.ReadRow();
      const CString& code = row.reader.Text(row.grade);
      const int n = code.GetLength();
      const int m = lastCode->GetLength();
      bool placed = false;
      if (n > m) {
        if (n - m == 2 && SamePrefix(code, *lastCode, m)) {
          ancestors.push_back(lastItem);
          parent = lastItem;
          placed = true;
        }
      } else if (n < m) {
        if (n >= 2 && (m - n) % 2 == 0 && SamePrefix(code, *lastCode, n - 2)) {
          ancestors.resize(ancestors.size() - static_cast<std::size_t>((m - n) / 2));
          parent = ancestors.back();
          placed = true;
        }
      } else {
        placed = true;  // beside the last item, codes not compared
      }
      if (placed) {
        const HTREEITEM item = tree.InsertItem(row.reader.TakeText(row.name), 1, 1, parent ? parent : TVI_ROOT, TVI_LAST);
        const ItemSortData* record =
            sorttree::AttachRecord(tree, item, row.reader.Number(row.id), row.reader.TakeText(row.grade));
        lastCode = record ? &record->strGrade : &noCode;  // never null: the item was just inserted
        lastItem = item;
      }
      set->MoveNext();
    }
    set->Close();
    return rootItem;
  });
  if (expandRoot) tree.Expand(root, TVE_EXPAND);
}
