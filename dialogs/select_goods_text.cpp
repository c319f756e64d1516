#include "dialogs/select_goods_text.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/afx/variant_text.h"

CString GetFieldText(_RecordsetPtr& set, const char* field) { return GetFieldTextAt(set, set->GetFieldOrdinal(field)); }

CString GetFieldTextAt(_RecordsetPtr& set, long ordinal) {
  // A stored text is read without a variant; anything else as its variant's text.
  CString text;
  if (set->GetCollectText(ordinal, text.str())) return text;
  const _variant_t value = set->GetCollect(ordinal);
  if (value.vt == VT_NULL) return CString();
  return VariantText(value);
}

CString DoubleQuotes(const CString& text) {
  // Byte by byte: a quote byte after a stray lead byte is doubled too, so no byte sequence can
  // end the literal early (such a text then fails the strict conversion of the SQL text).
  std::string doubled;
  doubled.reserve(text.str().size() + 8);
  for (const char c : text.str()) {
    doubled += c;
    if (c == '\'') doubled += '\'';
  }
  return CString(std::move(doubled));
}

namespace selectgoods {

CString BranchQuery(const CString& grade) {
  // An inner join lists exactly what the left outer join would (a goods item without a category
  // row has no code, and the LIKE drops it), but leaves the engine free to start from the
  // branch's categories: the cost follows the branch, not the book.
  return "SELECT Goods.*, [Sort].sName_Sort FROM Goods INNER JOIN [Sort] ON Goods.nSortID_Gd=[Sort].nID_Sort "
         "WHERE sGrade_Sort LIKE '" +
         DoubleQuotes(grade) + "%'";
}

CString CellQuery(const std::string& condition) {
  return CString("SELECT * FROM Goods LEFT JOIN [Sort] ON [Sort].nID_Sort=[Goods].nSortID_Gd WHERE ") +
         CString(condition);
}

ListQueryParts SplitListQuery(const CString& listQuery) {
  // The list queries select before their first " FROM " and hold no " WHERE " before their own;
  // the quoted grade or keyword comes after it.
  const int from = listQuery.Find(" FROM ");
  const int where = listQuery.Find(" WHERE ", from < 0 ? 0 : from);
  if (from < 0 || where < 0) return {listQuery, "1"};
  return {listQuery.Mid(from + 1, where - from - 1), listQuery.Mid(where + 7)};
}

ListQueryParts KeysQueryParts(const CString& listQuery, bool search) {
  ListQueryParts parts = SplitListQuery(listQuery);
  if (search) parts.from = "FROM Goods";
  return parts;
}

BatchRows::BatchRows(std::vector<std::pair<long, int>> idRows) : m_rows(std::move(idRows)) {
  std::stable_sort(m_rows.begin(), m_rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  m_rows.erase(
      std::unique(m_rows.begin(), m_rows.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
      m_rows.end());
  m_ids.reserve(m_rows.size());
  for (const auto& [id, row] : m_rows) m_ids.push_back(id);
}

int BatchRows::RowOf(long id) const {
  const auto found =
      std::lower_bound(m_rows.begin(), m_rows.end(), id, [](const auto& entry, long key) { return entry.first < key; });
  return found != m_rows.end() && found->first == id ? found->second : -1;
}

CString ListOrder(const CString& orderField, bool ascending) {
  const char* direction = ascending ? "" : " DESC";
  return orderField + direction + ", Goods.nID_Gd" + direction;
}

CString DemandQuery(int nDemandType, const CString& key) {
  static const char* const kQueries[] = {
      "SELECT * FROM Goods LEFT JOIN [Sort] ON [Sort].nID_Sort=[Goods].nSortID_Gd WHERE sCode_Gd LIKE '%%%s%%'",
      "SELECT * FROM Goods LEFT JOIN [Sort] ON [Sort].nID_Sort=[Goods].nSortID_Gd WHERE sName_Gd LIKE '%%%s%%'",
      "SELECT * FROM Goods LEFT JOIN [Sort] ON [Sort].nID_Sort=[Goods].nSortID_Gd WHERE sSpec_Gd LIKE '%%%s%%'",
  };
  const int index = nDemandType >= 0 && nDemandType <= 2 ? nDemandType : 0;
  CString sql;
  sql.Format(kQueries[index], DoubleQuotes(key));
  return sql;
}

}  // namespace selectgoods
