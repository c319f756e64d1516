// The floors of the server benchmark: bare libpq loops over the server texts the data layer
// sends, converting the columns as the module does: the id to a number, every text to a code
// page 936 CString (lossily, as the data layer reads), every price to its display text with
// thousands separators.
#pragma once

#include <libpq-fe.h>

#include <cstddef>
#include <string>
#include <vector>

#include "bench/pg_read/sink.h"
#include "host/book/pg_link.h"

namespace pgread {

// A bare connection to a book with the data layer's plan settings (no JIT compilation);
// `parallel` false also plans as a cursor is planned, without parallel workers.
class BareConnection {
 public:
  BareConnection(const std::string& book, bool parallel);
  PGconn* get() const { return m_server.conn; }
  // Runs a statement whose result is not timed; throws when it fails.
  void Exec(const std::string& sql) { m_server.Exec(sql); }

 private:
  book::Server m_server;
};

// The goods list's rows of `serverSql` in single-row mode, taken as the server sends them and
// stopped after `limit` rows; Finish cancels the rest.
class StoppedRead {
 public:
  explicit StoppedRead(PGconn* conn) : m_conn(conn) {}
  ~StoppedRead() { Finish(); }
  void Read(const std::string& serverSql, std::size_t limit, Sink& sink);
  void Finish();

 private:
  PGconn* m_conn;
  bool m_pending = false;
};

// The key cursor's statements over `serverSql` as the data layer sends them: a read-only
// transaction, the cursor and its first `firstRows` rows in one round trip. The rows' ids are
// appended to `ids`; true while the cursor may hold more.
bool BareOpenCursor(PGconn* conn, const std::string& serverSql, long firstRows, std::vector<long>& ids);
// The cursor's next `rows` rows; true while it may hold more.
bool BareFetch(PGconn* conn, long rows, std::vector<long>& ids);
// Ends the cursor's transaction.
void BareCloseCursor(PGconn* conn);

// The cells of the rows of some ids: the server text of the cell query (`prefix`, ending in the
// WHERE), with the ids' condition appended, run bare and every row converted.
void BareCells(PGconn* conn, const std::string& prefix, const long* ids, std::size_t count, Sink& sink);
// The condition BareCells appends to its prefix.
std::string BareKeysCondition(const long* ids, std::size_t count);

// The whole answer of `serverSql` at once: the id made a number, the texts CStrings.
void BareWhole(PGconn* conn, const std::string& serverSql, const char* id, const std::vector<const char*>& texts,
               Sink& sink);

}  // namespace pgread
