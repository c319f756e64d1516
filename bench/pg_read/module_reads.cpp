/*
 * Reads ids, cells and the category tree through the ADO-style layer and delivers them to a Sink.
 * Ids come from a key cursor; ModuleCells turns a batch of them into a condition, runs the cell
 * query on the caller's recordset and converts each row. Texts are sunk before EndRow, in the same
 * order as the bare reads, because the benchmark compares digests of both.
 */
#include "bench/pg_read/module_reads.h"

#include <optional>
#include <utility>

#include "dialogs/select_goods_text.h"
#include "frame/database_access.h"
#include "utilities/decimal_text.h"

namespace pgread {
namespace {

using Clock = ado::KeyCursor::Clock;
constexpr std::size_t kSliceIds = 16384;  // the dialog's slice of ids

// The list's fields in the open query, looked up by name once per batch, as the dialog does.
struct ListFields {
  explicit ListFields(_RecordsetPtr& set) : id(set->GetFieldOrdinal(kGoodsId)) {
    for (int i = 0; i < 5; ++i) texts[i] = set->GetFieldOrdinal(kGoodsTexts[i]);
    for (int i = 0; i < 2; ++i) prices[i] = set->GetFieldOrdinal(kGoodsPrices[i]);
  }
  long id;
  long texts[5];
  long prices[2];
};

}  // namespace

// The caller owns the cursor and has to close it after using the ids.
std::vector<long> ModuleFirstIds(_ConnectionPtr& connection, ado::KeyCursor& cursor, const CString& keySql,
                                 std::size_t count) {
  cursor.Open(connection.operator->(), _bstr_t(keySql.GetString()), kGoodsId);
  std::vector<long> ids;
  cursor.Next(ids, count, Clock::time_point::max());
  return ids;
}

void ModuleAllIds(_ConnectionPtr& connection, const CString& keySql, Sink& sink) {
  ado::KeyCursor cursor;
  cursor.Open(connection.operator->(), _bstr_t(keySql.GetString()), kGoodsId);
  bool more = true;
  while (more) {
    // A fresh vector for each slice keeps ids already delivered from being counted again. With
    // full slices, 100,000 ids take six of 16,384 and one of 1,696.
    std::vector<long> ids;
    more = cursor.Next(ids, kSliceIds, Clock::time_point::max());  // closes itself after the last id
    for (const long id : ids) sink.EndRow(id);
  }
}

void ModuleCells(_ConnectionPtr& connection, _RecordsetPtr& set, const long* ids, std::size_t count, Sink& sink) {
  // The dialog finds the grid row of each id read as its batch does; an id asked for twice is
  // read once.
  std::vector<std::pair<long, int>> idRows;
  idRows.reserve(count);
  // Each id is paired with its position, which stands for its grid row: ids 7 and 9 become (7, 0)
  // and (9, 1).
  for (std::size_t i = 0; i < count; ++i) idRows.emplace_back(ids[i], static_cast<int>(i));
  const selectgoods::BatchRows batch(std::move(idRows));
  const std::vector<long>& unique = batch.Ids();
  const std::string condition =
      ado::KeyCursor::KeysCondition(connection.operator->(), kGoodsId, unique.data(), unique.size());
  OpenQuery(set, selectgoods::CellQuery(condition), connection);
  std::optional<ListFields> fields;
  while (!set->IsEOF()) {
    // The ordinals are looked up at the first row, so an empty answer needs none.
    if (!fields) fields.emplace(set);
    int number = 0;
    // When GetCollectInt declines the value, the id goes through the general GetCollect
    // conversion.
    const long id = set->GetCollectInt(fields->id, number) ? number : static_cast<long>(set->GetCollect(fields->id));
    // A row whose id is not in the batch is skipped and does not count in the sink.
    if (batch.RowOf(id) >= 0) {
      for (const long field : fields->texts) sink.Text(GetFieldTextAt(set, field));
      for (const long field : fields->prices) sink.Text(GetFieldDecimalTextAt(set, field, -1, false, true));
      sink.EndRow(id);
    }
    set->MoveNext();
  }
  // The recordset is shared between batches, and ADO opens a recordset only when it is closed.
  set->Close();
}

void ModuleTree(_ConnectionPtr& connection, const CString& sql, Sink& sink) {
  _RecordsetPtr set;
  set.CreateInstance("ADODB.Recordset");
  OpenQuery(set, sql, connection);
  RowFieldReader reader(set);
  // Fields are registered before the first ReadRow; the returned indexes then pick each row's
  // values.
  const int id = reader.AddNumber(kSortId), name = reader.AddText(kSortTexts[0]), grade = reader.AddText(kSortTexts[1]);
  while (!set->IsEOF()) {
    reader.ReadRow();
    sink.Text(reader.TakeText(name));
    sink.Text(reader.TakeText(grade));
    sink.EndRow(reader.Number(id));
    set->MoveNext();
  }
  set->Close();
}

}  // namespace pgread
