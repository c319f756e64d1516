/*
 * Reads list rows and category rows with plain sqlite3 statements, the floor that other readers
 * are measured against. Each read prepares its query, finds its columns by name once, steps
 * through the rows by index and appends them to the caller's vector without clearing it.
 * ReadListRows and ReadSortRows borrow a connection, while the ListFloor made here owns one.
 * SQLite errors and missing columns are thrown as std::runtime_error.
 */
#include "bench/kvbench/floor.h"

#include <cstring>
#include <stdexcept>

#include "bench/kvbench/books.h"

namespace kvbench {
namespace {

sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string(sqlite3_errmsg(db)) + ": " + sql);
  return statement;
}

// The match is exact, including case, and the first of two equal names wins.
int ColumnNamed(sqlite3_stmt* statement, const char* name) {
  for (int c = 0; c < sqlite3_column_count(statement); ++c)
    if (std::strcmp(sqlite3_column_name(statement, c), name) == 0) return c;
  throw std::runtime_error(std::string("no column ") + name);
}

// Finalizes before checking, so the statement is released on success and failure alike. rc must be
// the result of the last step.
void Finish(sqlite3* db, sqlite3_stmt* statement, int rc) {
  sqlite3_finalize(statement);
  if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
}

std::string Text(sqlite3_stmt* statement, int column) {
  // The text is fetched before its byte count, so the count is that of the converted text. NULL
  // becomes an empty string.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

}  // namespace

void ReadListRows(sqlite3* db, const std::string& sql, ListRows& rows, size_t limit) {
  sqlite3_stmt* statement = Prepare(db, sql);
  int columns[8];
  for (int f = 0; f < 8; ++f) columns[f] = ColumnNamed(statement, kListFields[f]);
  int rc = SQLITE_DONE;
  size_t read = 0;
  // The limit is tested before stepping, so no row beyond it is fetched. With limit 3 and five
  // rows, the loop ends with rc still SQLITE_ROW, which Finish would take for an error without the
  // reset below.
  for (; read < limit && (rc = sqlite3_step(statement)) == SQLITE_ROW; ++read) {
    std::string row;
    for (int column : columns) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      if (text) row.append(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)));
      // Added after NULL columns too, so every row has eight separators and fields keep their
      // places.
      row += '\x1f';
    }
    rows.push_back(std::move(row));
  }
  if (read == limit) rc = SQLITE_DONE;  // stopped early, as asked
  Finish(db, statement, rc);
}

namespace {

class FileListFloor : public ListFloor {
 public:
  FileListFloor(const std::string& path, const std::string& sql) : m_db(OpenBare(path)), m_sql(sql) {}
  ~FileListFloor() override { sqlite3_close(m_db); }
  void Read(ListRows& rows, size_t limit) override { ReadListRows(m_db, m_sql, rows, limit); }

 private:
  sqlite3* m_db;
  std::string m_sql;
};

}  // namespace

std::unique_ptr<ListFloor> MakeFileListFloor(const std::string& path, const std::string& sql) {
  return std::make_unique<FileListFloor>(path, sql);
}

void ReadSortRows(sqlite3* db, std::vector<SortRow>& rows) {
  sqlite3_stmt* statement = Prepare(db, "SELECT * FROM [Sort] WHERE sGrade_Sort=''");
  const int id = ColumnNamed(statement, "nID_Sort");
  const int name = ColumnNamed(statement, "sName_Sort");
  const int grade = ColumnNamed(statement, "sGrade_Sort");
  if (sqlite3_step(statement) != SQLITE_ROW) throw std::runtime_error("no root category");
  // Kept to leave the root out of the second query. It goes first in rows, and the others follow
  // in grade order.
  const long rootId = sqlite3_column_int(statement, id);
  rows.push_back({rootId, Text(statement, name), Text(statement, grade)});
  // Finish does not fit here: after a single step the result is SQLITE_ROW, not SQLITE_DONE.
  sqlite3_finalize(statement);

  // The column numbers found above still hold, as both queries select * from the same table.
  statement = Prepare(db, "SELECT * FROM [Sort] WHERE nID_Sort<>" + std::to_string(rootId) + " ORDER BY sGrade_Sort");
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
    rows.push_back({sqlite3_column_int(statement, id), Text(statement, name), Text(statement, grade)});
  Finish(db, statement, rc);
}

}  // namespace kvbench
