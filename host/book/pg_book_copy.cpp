#include <libpq-fe.h>
#include <sqlite3.h>

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/book/pg_book.h"
#include "host/book/pg_link.h"
#include "host/book/pg_schema_mend.h"
#include "platform/ado/field_value.h"
#include "platform/com/com_error.h"
#include "platform/com/decimal.h"

namespace book {
namespace {

enum class Kind { Integer, Text, Hundredths };
struct Column {
  const char* name;
  Kind kind;
};
struct Table {
  const char* name;
  std::vector<Column> columns;
};

const std::vector<Table>& BookTables() {
  static const std::vector<Table> tables = {
      {"System", {{"sKey_Sys", Kind::Text}, {"sValue_Sys", Kind::Text}}},
      {"Purview", {{"nOpID_Pur", Kind::Integer}, {"nType_Pur", Kind::Integer}}},
      {"Sort", {{"nID_Sort", Kind::Integer}, {"sName_Sort", Kind::Text}, {"sGrade_Sort", Kind::Text}}},
      {"Goods",
       {{"nID_Gd", Kind::Integer},
        {"nSortID_Gd", Kind::Integer},
        {"sCode_Gd", Kind::Text},
        {"sName_Gd", Kind::Text},
        {"sSpec_Gd", Kind::Text},
        {"sUnit_Gd", Kind::Text},
        {"deInPrice_Gd", Kind::Hundredths},
        {"deOutPrice_Gd", Kind::Hundredths},
        {"deLowerStock_Gd", Kind::Hundredths},
        {"deUpperStock_Gd", Kind::Hundredths}}},
  };
  return tables;
}

// PostgreSQL folds unquoted names to lower case, so Sort would be looked up as sort. A quote
// inside the name is doubled.
std::string Quoted(std::string_view name) {
  std::string q = "\"";
  for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// Keeps the order of `columns`, on which CopyTable and ReadBack rely when they fetch values by
// index.
std::string ColumnList(const Table& t, bool quoted) {
  std::string list;
  for (const Column& c : t.columns) list += (list.empty() ? "" : ", ") + (quoted ? Quoted(c.name) : std::string(c.name));
  return list;
}

// An order-independent checksum of rows: the sum of a 64-bit FNV-1a hash of each row's values.
class RowSum {
 public:
  void Add(const std::string& table, const std::vector<std::optional<std::string>>& row) {
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&](std::string_view bytes) {
      for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    };
    // Hashing the table name first makes equal values in two tables count differently.
    mix(table);
    for (const auto& value : row) {
      // The mark also keeps the borders between values: without it the rows "ab", "c" and "a",
      // "bc" would hash the same bytes.
      mix(value ? "\x1f" : "\x1e");  // NULL differs from the empty text
      if (value) mix(*value);
    }
    // Wraps modulo 2^64. A sum is needed because neither SELECT has an ORDER BY, and unlike xor it
    // does not let two equal rows cancel out.
    m_sum += h;
  }
  std::string Hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, m_sum);
    return text;
  }

 private:
  std::uint64_t m_sum = 0;
};

// A value of the SQLite book as the server's text for its column; nullopt for NULL. Decimals are
// read as the data layer reads them (a double rounded to two places, half away from zero).
std::optional<std::string> ServerText(sqlite3_stmt* s, int i, const Table& table, const Column& column) {
  // The type must be read before sqlite3_column_text, which may convert the value and leave its
  // reported type undefined.
  const int type = sqlite3_column_type(s, i);
  if (type == SQLITE_NULL) return std::nullopt;
  const auto* raw = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
  const std::string text = raw ? raw : "";
  // Never returns, since Fail throws; the std::string return type only lets callers write `return
  // bad()`.
  auto bad = [&]() -> std::string {
    Fail(std::string("table ") + table.name + ", column " + column.name + ": \"" + text + "\" is no " +
         (column.kind == Kind::Integer ? "integer" : "number"));
  };
  switch (column.kind) {
    case Kind::Text:
      return text;
    case Kind::Integer:
      // Only values stored as integers pass: the text "12" in an integer column stops the copy.
      if (type == SQLITE_INTEGER) return std::to_string(sqlite3_column_int64(s, i));
      return bad();
    case Kind::Hundredths: {
      DECIMAL d;
      bool ok = false;
      // Whole numbers go through their decimal text, because a double holds them exactly only up
      // to 2^53.
      if (type == SQLITE_INTEGER) ok = com::DecimalFromText(std::to_string(sqlite3_column_int64(s, i)), 2, d);
      else if (type == SQLITE_FLOAT) ok = ado::detail::DecimalFromStoredDouble(sqlite3_column_double(s, i), 2, d);
      else ok = com::DecimalFromText(text, 2, d);
      if (!ok) return bad();
      return com::DecimalToScaledText(d);
    }
  }
  return bad();
}

// Writes one field in COPY's text format, where a tab ends a field, a newline ends a row and a
// bare \N means NULL. A text value that itself reads \N is sent as \\N and so stays text.
void AppendCopyField(std::string& line, const std::optional<std::string>& value) {
  if (!value) {
    line += "\\N";
    return;
  }
  for (char c : *value) {
    switch (c) {
      case '\\': line += "\\\\"; break;
      case '\t': line += "\\t"; break;
      case '\n': line += "\\n"; break;
      case '\r': line += "\\r"; break;
      default: line += c;
    }
  }
}

struct Lite {
  explicit Lite(const std::string& path) {
    // Read-only mode leaves the source untouched and makes a missing file an error instead of
    // creating it.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      Fail("cannot open " + path + ": " + sqlite3_errmsg(db));
  }
  ~Lite() { sqlite3_close(db); }
  sqlite3* db = nullptr;
};

// The rows of one table of the SQLite book, for telling how far its copy has come.
long long CountRows(Lite& lite, const Table& table) {
  sqlite3_stmt* s = nullptr;
  const std::string sql = std::string("SELECT count(*) FROM [") + table.name + "]";
  if (sqlite3_prepare_v2(lite.db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
    Fail(sql + ": " + sqlite3_errmsg(lite.db));
  std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(s, &sqlite3_finalize);
  return sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
}

// Sends the rows of one table with COPY; adds them to `sum` as sent and returns their count.
long long CopyTable(Lite& lite, Server& server, const Table& table, RowSum& sum, const Progress& progress) {
  const std::string step = std::string("copying ") + table.name;
  const long long total = progress ? CountRows(lite, table) : 0;
  sqlite3_stmt* s = nullptr;
  const std::string select = "SELECT " + ColumnList(table, false) + " FROM [" + table.name + "]";
  if (sqlite3_prepare_v2(lite.db, select.c_str(), -1, &s, nullptr) != SQLITE_OK)
    Fail(select + ": " + sqlite3_errmsg(lite.db));
  std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(s, &sqlite3_finalize);

  Server::Result started(PQexec(server.conn, ("COPY " + Quoted(table.name) + " (" + ColumnList(table, true) + ") FROM STDIN").c_str()),
                         &PQclear);
  if (PQresultStatus(started.get()) != PGRES_COPY_IN) Fail(std::string("COPY: ") + PQerrorMessage(server.conn));
  long long rows = 0;
  std::string buffer, line;
  std::vector<std::optional<std::string>> row(table.columns.size());
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    line.clear();
    for (size_t i = 0; i < table.columns.size(); ++i) {
      row[i] = ServerText(s, static_cast<int>(i), table, table.columns[i]);
      if (i) line += '\t';
      AppendCopyField(line, row[i]);
    }
    line += '\n';
    buffer += line;
    sum.Add(table.name, row);
    ++rows;
    if (progress && rows % kProgressEvery == 0) progress(step, rows, total);
    if (buffer.size() > (1 << 20)) {
      if (PQputCopyData(server.conn, buffer.data(), static_cast<int>(buffer.size())) != 1)
        Fail(std::string("COPY: ") + PQerrorMessage(server.conn));
      buffer.clear();
    }
  }
  if (rc != SQLITE_DONE) Fail(select + ": " + sqlite3_errmsg(lite.db));
  if (!buffer.empty() && PQputCopyData(server.conn, buffer.data(), static_cast<int>(buffer.size())) != 1)
    Fail(std::string("COPY: ") + PQerrorMessage(server.conn));
  if (PQputCopyEnd(server.conn, nullptr) != 1) Fail(std::string("COPY: ") + PQerrorMessage(server.conn));
  Server::Result done(PQgetResult(server.conn), &PQclear);
  if (PQresultStatus(done.get()) != PGRES_COMMAND_OK)
    Fail(std::string("copying table ") + table.name + ": " + PQerrorMessage(server.conn));
  while (PGresult* more = PQgetResult(server.conn)) PQclear(more);
  if (progress) progress(step, rows, total);
  return rows;
}

// The owner of the database writes a book; a clerk's role may not create tables (a server of
// PostgreSQL 15 gives nobody else CREATE on schema public), and is told so before anything runs.
void RequireCreateRight(Server& server) {
  if (server.Value("SELECT coalesce(has_schema_privilege(current_schema(), 'CREATE'), false)") == "t") return;
  Fail("role \"" + server.Value("SELECT current_user") +
       "\" may not create tables in this database: the owner of the database writes the book (kvbookgen "
       "demo|scale|copy with the owner's role) and grants each clerk's role what it needs (kvbookgen grant)");
}

// Counts and sums up the rows as the server holds them.
ServerCopyReport ReadBack(Server& server) {
  ServerCopyReport report;
  RowSum sum;
  long long* counts[] = {&report.systemRows, &report.purviewRows, &report.sortRows, &report.goodsRows};
  int index = 0;
  for (const Table& table : BookTables()) {
    // PQexec keeps the whole result in client memory, so a large Goods table is held here in full.
    Server::Result r = server.Exec("SELECT " + ColumnList(table, true) + " FROM " + Quoted(table.name));
    std::vector<std::optional<std::string>> row(table.columns.size());
    for (int i = 0; i < PQntuples(r.get()); ++i) {
      for (int c = 0; c < static_cast<int>(row.size()); ++c)
        row[static_cast<size_t>(c)] =
            PQgetisnull(r.get(), i, c) ? std::nullopt : std::optional<std::string>(PQgetvalue(r.get(), i, c));
      sum.Add(table.name, row);
    }
    *counts[index++] = PQntuples(r.get());
  }
  report.checksum = sum.Hex();
  return report;
}

}  // namespace

bool CopyBookToServer(const std::string& sqlitePath, const std::string& connectionString, ServerCopyReport* report,
                      std::string* error, const Progress& progress) {
  return Reported(error, [&] {
    Lite lite(sqlitePath);
    Server server(connectionString);
    if (server.Value("SELECT count(*) FROM pg_class WHERE relnamespace = current_schema()::regnamespace"
                     " AND relname IN ('System', 'Purview', 'Sort', 'Goods')") != "0")
      Fail("the server database holds a book already; a book is never overwritten");
    RequireCreateRight(server);

    server.Exec("BEGIN");
    server.Exec(std::string(ServerSchemaSql()), "writing the book's tables");
    // Rows go in before the indexes are built: much faster than keeping them up to date.
    std::vector<std::string> indexes;
    Server::Result found = server.Exec(
        "SELECT i.indexrelid::regclass::text, pg_get_indexdef(i.indexrelid) FROM pg_index i"
        " JOIN pg_class c ON c.oid = i.indrelid"
        " WHERE c.relnamespace = current_schema()::regnamespace AND NOT i.indisprimary");
    for (int i = 0; i < PQntuples(found.get()); ++i) {
      server.Exec(std::string("DROP INDEX ") + PQgetvalue(found.get(), i, 0));
      indexes.emplace_back(PQgetvalue(found.get(), i, 1));
    }
    ServerCopyReport sent;
    RowSum sum;
    long long* counts[] = {&sent.systemRows, &sent.purviewRows, &sent.sortRows, &sent.goodsRows};
    int index = 0;
    for (const Table& table : BookTables()) *counts[index++] = CopyTable(lite, server, table, sum, progress);
    sent.checksum = sum.Hex();
    if (progress) progress("building indexes", 0, 0);
    for (const std::string& sql : indexes) server.Exec(sql);
    // The id triggers and the list's indexes, after the rows for the same reason.
    for (const std::string& sql : ServerSchemaMendSql()) server.Exec(sql);
    server.Exec("SAVEPOINT search");
    try {
      for (const std::string& sql : ServerSearchIndexSql()) server.Exec(sql);
      server.Exec("RELEASE SAVEPOINT search");
    } catch (const std::runtime_error&) {
      server.Exec("ROLLBACK TO SAVEPOINT search");  // the book goes on without them
    }
    server.Exec("ANALYZE");
    // The rows are checked in the writer's own transaction: as soon as it commits, clerks may
    // store, and a book that does not check out is never committed.
    if (progress) progress("checking the rows on the server", 0, 0);
    const ServerCopyReport stored = ReadBack(server);
    if (stored.systemRows != sent.systemRows || stored.purviewRows != sent.purviewRows ||
        stored.sortRows != sent.sortRows || stored.goodsRows != sent.goodsRows || stored.checksum != sent.checksum)
      Fail("the server holds other rows than were sent (checksum " + stored.checksum + ", sent " + sent.checksum + ")");
    server.Exec("COMMIT");
    if (report) *report = stored;
    // The pages marked all visible, so that the list's ids come from its indexes alone (else
    // the server's own vacuum does it later).
    try {
      server.Exec("VACUUM");
    } catch (const std::runtime_error&) {
    }
  });
}

}  // namespace book
