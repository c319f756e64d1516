/*
 * Writes the edited fields of one row back with a single UPDATE that matches only while the row
 * still holds the values read earlier. WriteRowChanges checks that the changes share one table,
 * then KeyColumns asks the engine for that table's primary key and finds its columns among the
 * query's fields. Names enter the SQL through Quoted, values through Bind. These checks raise
 * before the UPDATE is prepared, so a refused change writes nothing.
 */
#include "platform/ado/row_update.h"

#include <sqlite3.h>

#include <climits>
#include <string>

#include "platform/ado/ado.h"
#include "platform/ado/provider_error.h"
#include "platform/ado/statement.h"

namespace ado::detail {
namespace {

// An identifier in double quotes, inner quotes doubled.
std::string Quoted(const std::string& name) {
  std::string q = "\"";
  for (char c : name) {
    // Names cannot be bound as parameters, so they stand in the SQL text: a"b becomes "a""b".
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

bool SameName(const std::string& a, const std::string& b) {  // the engine's names ignore ASCII case
  return sqlite3_stricmp(a.c_str(), b.c_str()) == 0;
}

// Parameter indexes count from 1. Text and blobs are bound SQLITE_TRANSIENT: the engine takes its
// own copy, so the viewed bytes need not outlive the call.
void Bind(sqlite3* db, sqlite3_stmt* statement, int index, const ValueView& value) {
  int rc = SQLITE_OK;
  switch (value.type) {
    case CellType::Null:
      rc = sqlite3_bind_null(statement, index);
      break;
    case CellType::Integer:
      rc = sqlite3_bind_int64(statement, index, value.integer);
      break;
    case CellType::Real:
      rc = sqlite3_bind_double(statement, index, value.real);
      break;
    case CellType::Text:  // an empty text has no bytes, but a null pointer would bind NULL
      rc = sqlite3_bind_text64(statement, index, value.bytes.empty() ? "" : value.bytes.data(), value.bytes.size(),
                               SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    case CellType::Blob:
      // A null data pointer would bind NULL here too, so an empty blob becomes a zeroblob of
      // length 0.
      rc = value.bytes.empty() ? sqlite3_bind_zeroblob(statement, index, 0)
                               : sqlite3_bind_blob64(statement, index, value.bytes.data(), value.bytes.size(),
                                                     SQLITE_TRANSIENT);
      break;
  }
  if (rc != SQLITE_OK) RaiseEngine(db, rc);
}

// The result columns that hold the primary key of the table, in key order.
std::vector<int> KeyColumns(sqlite3* db, const std::vector<ResultColumn>& columns, const ResultColumn& changed) {
  // pk is 0 outside the key and otherwise the position in it from 1, so PRIMARY KEY (b, a) yields
  // b, then a.
  Statement query = Prepare(db, "SELECT name FROM pragma_table_info(?1, ?2) WHERE pk > 0 ORDER BY pk");
  Bind(db, query.get(), 1, {CellType::Text, 0, 0, changed.table});
  Bind(db, query.get(), 2, {CellType::Text, 0, 0, changed.database});
  std::vector<int> keys;
  int rc;
  while ((rc = sqlite3_step(query.get())) == SQLITE_ROW) {
    const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 0));
    int found = -1;
    for (size_t i = 0; i < columns.size() && found < 0; ++i)
      if (columns[i].database == changed.database && columns[i].table == changed.table &&
          SameName(columns[i].origin, key))
        found = static_cast<int>(i);
    if (found < 0)
      Raise(E_FAIL, "The row cannot be identified for updating: the key column \"" + key + "\" of table \"" +
                        changed.table + "\" is not among the fields of the query.");
    keys.push_back(found);
  }
  if (rc != SQLITE_DONE) RaiseEngine(db, rc);
  if (keys.empty())
    Raise(E_FAIL, "The row cannot be identified for updating: table \"" + changed.table + "\" has no primary key.");
  return keys;
}

}  // namespace

std::vector<OwnedValue> WriteRowChanges(sqlite3* db, const std::vector<ResultColumn>& columns, const RowStore& rows,
                                        std::size_t row, const std::vector<FieldChange>& changes) {
  // The first change sets the table for all; there must be at least one change.
  const ResultColumn& first = columns[static_cast<size_t>(changes.front().column)];
  for (const FieldChange& change : changes) {
    const ResultColumn& c = columns[static_cast<size_t>(change.column)];
    if (c.table.empty())
      Raise(E_FAIL, "Field \"" + c.name + "\" is no column of a table and cannot be updated.");
    if (c.table != first.table || c.database != first.database)
      Raise(E_FAIL, "The changed fields come from more than one table (\"" + first.table + "\", \"" + c.table +
                        "\"); a row is updated in one table only.");
  }
  const std::vector<int> keys = KeyColumns(db, columns, first);

  std::string sql = "UPDATE " + Quoted(first.database) + "." + Quoted(first.table) + " SET ";
  std::string check, returning;
  // With a and b changed and the key id, the clauses become SET "a" = ?, "b" = ? WHERE "id" = ?
  // AND "a" IS ? AND "b" IS ?.
  for (size_t i = 0; i < changes.size(); ++i) {
    const std::string name = Quoted(columns[static_cast<size_t>(changes[i].column)].origin);
    sql += (i ? ", " : "") + name + " = ?";
    // IS matches NULL with NULL, where = would match no row. Unchanged fields outside the key are
    // not compared, so another writer's edit to them does not stop this update.
    check += " AND " + name + " IS ?";
    returning += (i ? ", " : "") + name;
  }
  sql += " WHERE ";
  for (size_t i = 0; i < keys.size(); ++i)
    sql += (i ? " AND " : "") + Quoted(columns[static_cast<size_t>(keys[i])].origin) + " = ?";
  sql += check + " RETURNING " + returning;

  Statement update = Prepare(db, sql);
  int index = 0;
  // Binding follows the placeholders: in the example above, 1 and 2 are the new values, 3 the key,
  // 4 and 5 the values as read.
  for (const FieldChange& change : changes) Bind(db, update.get(), ++index, change.value.View());
  for (int key : keys) Bind(db, update.get(), ++index, rows.Get(row, key));
  for (const FieldChange& change : changes) Bind(db, update.get(), ++index, rows.Get(row, change.column));

  std::vector<OwnedValue> stored;
  int rc;
  // Stepping goes on to SQLITE_DONE, so an error raised while the statement finishes is still
  // reported.
  while ((rc = sqlite3_step(update.get())) == SQLITE_ROW) {
    if (!stored.empty()) continue;  // the key names one row; the first answer is the row's
    for (int i = 0; i < static_cast<int>(changes.size()); ++i) {
      const ValueView v = ColumnValue(update.get(), i);
      stored.push_back(OwnedValue{v.type, v.integer, v.real, std::string(v.bytes)});
    }
  }
  if (rc != SQLITE_DONE) RaiseEngine(db, rc);
  if (stored.empty())
    Raise(DB_E_CONCURRENCYVIOLATION,
          "The row cannot be updated: it was changed by another user since it was read, or deleted (table \"" +
              first.table + "\").");
  return stored;
}

}  // namespace ado::detail
