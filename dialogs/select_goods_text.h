// Text helpers and query texts of the goods selection dialog.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/ado/ado.h"
#include "platform/afx/cstring.h"
#include "platform/afx/messages.h"

// The field of the current record as plain text: "" for NULL, a text as code page 936 text,
// any other value through the variant's text conversion. Raises _com_error (a missing field, no
// current record, an empty slot).
CString GetFieldText(_RecordsetPtr& set, const char* field);
// The same by the field's ordinal (_Recordset::GetFieldOrdinal), for a loop over many rows.
CString GetFieldTextAt(_RecordsetPtr& set, long ordinal);

// A copy with every single quote doubled, so that the text can stand inside a quoted SQL literal.
CString DoubleQuotes(const CString& text);

namespace selectgoods {
// The goods of a category's branch: every goods item whose category code begins with `grade`
// (goods whose category row is missing are never listed).
CString BranchQuery(const CString& grade);
// The cells of the list's rows of these goods, whatever the base query that listed them: every
// field the list shows, the category by a left join (`condition` finds the goods by id).
CString CellQuery(const std::string& condition);
// The parts of a list query (BranchQuery, DemandQuery): its tables, "FROM ..." with the joins,
// and its condition, the text after WHERE.
struct ListQueryParts {
  CString from;
  CString condition;
};
ListQueryParts SplitListQuery(const CString& listQuery);
// The parts the list's keys query is made of: SplitListQuery's, but for a keyword search the
// goods alone, since its join of the categories (by their key, to show their names) adds no row
// and drops none (a server plans the keys faster without it).
ListQueryParts KeysQueryParts(const CString& listQuery, bool search);
// The list's order: by `orderField`, then by id in the same direction, so that goods of equal
// keys keep one order whatever plan the engine takes.
CString ListOrder(const CString& orderField, bool ascending);
// The rows of a batch of the list's cells by goods id, sorted once, since the batch's answer
// comes in any order; of an id asked for twice, its first row.
class BatchRows {
 public:
  explicit BatchRows(std::vector<std::pair<long, int>> idRows);
  const std::vector<long>& Ids() const { return m_ids; }  // each once, ascending
  int RowOf(long id) const;                               // -1 for an id not asked for
 private:
  std::vector<std::pair<long, int>> m_rows;
  std::vector<long> m_ids;
};
// The dialog's timer for the slices of the list's ids.
inline constexpr UINT_PTR kFillListTimer = 1;
// The keyword search of field index nDemandType (0 code, 1 name, 2 specification; others count
// as 0), with the keyword's quotes doubled.
CString DemandQuery(int nDemandType, const CString& key);
}  // namespace selectgoods
