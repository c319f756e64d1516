#include "platform/ado/key_cursor.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <optional>
#include <string_view>

#include "platform/ado/field_index.h"
#include "platform/ado/field_value.h"
#include "platform/ado/open_observer.h"
#include "platform/ado/pg/pg_recordset.h"
#include "platform/ado/pg/pg_session.h"
#include "platform/ado/provider_error.h"
#include "platform/ado/result_columns.h"
#include "platform/ado/statement.h"

using ado::detail::Raise;

namespace ado {

namespace {

// Rows between two looks at the clock, and rows a server fetch asks for after the first.
constexpr std::size_t kClockEvery = 4;
// A walk hands over the rows that meet its condition and one of every so many of the others,
// so that a step passes over that many rows at most.
constexpr int kWalkStride = 256;
constexpr long kServerFetchRows = 4096;

// The column of a key field among the query's names, as GetCollect finds it.
int KeyColumn(const std::vector<std::string>& names, const char* keyField) {
  detail::FieldIndex fields;
  fields.Build(names);
  return detail::ColumnNamed(fields, keyField ? keyField : "");
}

// The key as GetCollect's value converts to a 32-bit integer.
long KeyOf(const detail::ValueView& value, const detail::ColumnType& type, const std::string& name) {
  int key = 0;
  if (detail::ReadFieldInt(value, type, key)) return key;
  return static_cast<long>(detail::ReadField(value, type, name));
}

// The rows of `from` that meet `condition`, counted up to `most`.
std::size_t CountUpTo(sqlite3* db, const std::string& from, const std::string& condition, std::size_t most) {
  const std::string sql =
      "SELECT COUNT(*) FROM (SELECT 1 " + from + " WHERE " + condition + " LIMIT " + std::to_string(most) + ")";
  detail::Statement count = detail::Prepare(db, sql);
  const int rc = sqlite3_step(count.get());
  if (rc != SQLITE_ROW) detail::RaiseEngine(db, rc);
  return static_cast<std::size_t>(sqlite3_column_int64(count.get(), 0));
}

// Whether the engine's plan for `sql` sorts its rows before the first one (no index serves its
// order), so that its first step waits for every row.
bool EngineSorts(sqlite3* db, const std::string& sql) {
  detail::Statement plan = detail::Prepare(db, "EXPLAIN QUERY PLAN " + sql);
  int rc;
  while ((rc = sqlite3_step(plan.get())) == SQLITE_ROW) {
    const auto* detail = reinterpret_cast<const char*>(sqlite3_column_text(plan.get(), 3));
    if (detail && std::string_view(detail).find("TEMP B-TREE FOR") != std::string_view::npos) return true;
  }
  if (rc != SQLITE_DONE) detail::RaiseEngine(db, rc);
  return false;
}

}  // namespace

struct KeyCursor::Impl {
  _ConnectionPtr connection;  // held while open, so that the handles below stay valid
  // An embedded book: the statement, stepped row by row.
  detail::Statement statement;
  sqlite3* db = nullptr;
  detail::ResultColumn key;
  int keyColumn = 0;
  int hitColumn = -1;  // a walk's condition column: rows where it is not 1 are passed over
  // A server book: the rows of the last fetch not yet read, and the session's cursor.
  pg::Session* session = nullptr;
  pg::Result batch;
  int batchRow = 0;
  bool serverDone = false;
  Clock::duration lastFetch{};
  pg::Column serverKey;

  bool IsOpen() const { return statement || session; }

  void Close() noexcept {
    statement.reset();
    db = nullptr;
    batch.reset();
    if (session) session->CloseReadCursor();
    session = nullptr;
    connection = nullptr;
  }

  // One key of the server's batch; false when the batch is used up.
  bool NextServerKey(long& out) {
    if (!batch || batchRow >= PQntuples(batch.get())) return false;
    const int row = batchRow++;
    std::optional<std::string_view> text;
    if (!PQgetisnull(batch.get(), row, keyColumn))
      text = std::string_view(PQgetvalue(batch.get(), row, keyColumn),
                              static_cast<std::size_t>(PQgetlength(batch.get(), row, keyColumn)));
    out = KeyOf(pg::ServerValue(text, serverKey), serverKey.type, serverKey.name);
    return true;
  }

  bool NextServer(std::vector<long>& keys, std::size_t limit, Clock::time_point deadline) {
    for (std::size_t read = 0; read < limit;) {
      long k;
      if (NextServerKey(k)) {
        keys.push_back(k);
        ++read;
        continue;
      }
      if (serverDone) {
        Close();
        return false;
      }
      // A fetch that would end past the deadline, as long as the last one took, waits for the
      // next slice.
      const Clock::time_point start = Clock::now();
      if (read > 0 && start + lastFetch >= deadline) return true;
      batch = session->FetchReadCursor(kServerFetchRows);
      lastFetch = Clock::now() - start;
      batchRow = 0;
      serverDone = PQntuples(batch.get()) < kServerFetchRows;
    }
    return true;
  }

  bool NextEmbedded(std::vector<long>& keys, std::size_t limit, Clock::time_point deadline) {
    // The clock is read every few rows stepped, after the first, whether they are listed or not.
    for (std::size_t read = 0, stepped = 0; read < limit; ++stepped) {
      if (stepped > 0 && stepped % kClockEvery == 0 && Clock::now() >= deadline) return true;
      const int rc = sqlite3_step(statement.get());
      if (rc == SQLITE_DONE) {
        Close();
        return false;
      }
      if (rc != SQLITE_ROW) detail::RaiseEngine(db, rc);
      if (hitColumn >= 0 && sqlite3_column_int(statement.get(), hitColumn) != 1) continue;
      keys.push_back(KeyOf(detail::ColumnValue(statement.get(), keyColumn), key.type, key.name));
      ++read;
    }
    return true;
  }
};

KeyCursor::KeyCursor() : m_impl(std::make_unique<Impl>()) {}
KeyCursor::~KeyCursor() { m_impl->Close(); }

bool KeyCursor::IsOpen() const { return m_impl->IsOpen(); }
void KeyCursor::Close() noexcept { m_impl->Close(); }

void KeyCursor::Open(_Connection* connection, const _bstr_t& sql, const char* keyField) {
  detail::Guarded([&] { OpenText(connection, sql.Utf8(), keyField, false); });
}

void KeyCursor::OpenOrdered(_Connection* connection, const _bstr_t& keyColumn, const _bstr_t& from,
                            const _bstr_t& condition, const _bstr_t& orderBy, std::size_t sortLimit) {
  detail::Guarded([&] {
    const std::string key = keyColumn.Utf8();
    const std::string keyField = key.substr(key.rfind('.') + 1);  // the whole text when unqualified
    const std::string tables = from.Utf8(), where = condition.Utf8(), order = orderBy.Utf8();
    if (IsOpen()) Raise(AdoError(adErrObjectOpen), "The key cursor is open already; close it first.");
    sqlite3* db = connection ? connection->Handle() : nullptr;
    const std::string filtered = "SELECT " + key + " " + tables + " WHERE " + where + " ORDER BY " + order;
    const std::string walked = "SELECT " + key + ", (" + where + ") " + tables + " WHERE (" + where + ") OR kv_every(" +
                               std::to_string(kWalkStride) + ") ORDER BY " + order;
    // The walk needs an index in the order (else it would sort every row); a plan that walks one
    // anyway costs the same walked here, row by row.
    const bool walk =
        db && !EngineSorts(db, walked) &&
        (sortLimit == 0 || !EngineSorts(db, filtered) || CountUpTo(db, tables, where, sortLimit + 1) > sortLimit);
    OpenText(connection, walk ? walked : filtered, keyField.c_str(), walk);
  });
}

void KeyCursor::OpenText(_Connection* connection, const std::string& sql, const char* keyField, bool walk) {
  detail::NotifyOpen({sql, adOpenForwardOnly, adLockReadOnly, adCmdText});
  Impl& r = *m_impl;
  if (r.IsOpen()) Raise(AdoError(adErrObjectOpen), "The key cursor is open already; close it first.");
  sqlite3* db = connection ? connection->Handle() : nullptr;
  pg::Session* session = connection ? connection->Server() : nullptr;
  if (!db && !session) Raise(AdoError(adErrInvalidConnection), "The key cursor has no open connection to run on.");
  try {
    r.connection = connection;
    r.hitColumn = walk ? 1 : -1;
    if (session) {
      // The first screen's rows come with the cursor (as many as the goods list takes for it: a
      // search walks the order index only until it has found them); the rest in fetches of
      // their own.
      constexpr long kFirstRows = 64;
      r.batch = session->OpenReadCursor(sql, kFirstRows);
      r.session = session;
      r.batchRow = 0;
      r.lastFetch = {};
      r.serverDone = PQntuples(r.batch.get()) < kFirstRows;
      std::vector<std::string> names;
      for (int i = 0; i < PQnfields(r.batch.get()); ++i) names.push_back(PQfname(r.batch.get(), i));
      r.keyColumn = KeyColumn(names, keyField);
      r.serverKey = pg::DescribeServerColumn(PQftype(r.batch.get(), r.keyColumn), PQfmod(r.batch.get(), r.keyColumn));
      r.serverKey.name = names[static_cast<std::size_t>(r.keyColumn)];
      return;
    }
    std::string_view rest;
    r.statement = detail::Prepare(db, sql, &rest);
    if (!r.statement) Raise(DB_E_NOCOMMAND, "The command text holds no statement.");
    r.db = db;
    const std::vector<detail::ResultColumn> columns = detail::DescribeColumns(r.statement.get());
    std::vector<std::string> names;
    for (const auto& c : columns) names.push_back(c.name);
    r.keyColumn = KeyColumn(names, keyField);
    r.key = columns[static_cast<std::size_t>(r.keyColumn)];
  } catch (...) {
    r.Close();
    throw;
  }
}

bool KeyCursor::Next(std::vector<long>& keys, std::size_t limit, Clock::time_point deadline) {
  return detail::Guarded([&] {
    Impl& r = *m_impl;
    if (!r.IsOpen()) Raise(AdoError(adErrObjectClosed), "The key cursor is closed.");
    try {
      return r.session ? r.NextServer(keys, limit, deadline) : r.NextEmbedded(keys, limit, deadline);
    } catch (...) {
      r.Close();
      throw;
    }
  });
}

int detail::RegisterWalkFunction(sqlite3* db) {
  const auto every = [](sqlite3_context* context, int, sqlite3_value** argv) {
    auto& calls = *static_cast<unsigned long long*>(sqlite3_user_data(context));
    const sqlite3_int64 n = sqlite3_value_int64(argv[0]);
    sqlite3_result_int(context, n > 0 && ++calls % static_cast<unsigned long long>(n) == 0);
  };
  return sqlite3_create_function_v2(db, "kv_every", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, new unsigned long long(0),
                                    every, nullptr, nullptr,
                                    [](void* calls) { delete static_cast<unsigned long long*>(calls); });
}

std::string KeyCursor::KeysCondition(const _Connection* connection, const char* field, const long* keys,
                                     std::size_t count) {
  const bool server = connection && connection->Server();
  std::string list;
  list.reserve(count * 8);
  for (std::size_t i = 0; i < count; ++i) {
    if (i) list += ',';
    list += std::to_string(keys[i]);
  }
  if (server) return std::string(field) + " = ANY('{" + list + "}')";
  if (count == 0) return "0";
  return std::string(field) + " IN (" + list + ")";
}

void KeyCursor::ReadAhead(_Connection* connection, const _bstr_t& sql) noexcept {
  pg::Session* session = connection ? connection->Server() : nullptr;
  if (!session) return;
  try {
    session->SendAhead(sql.Utf8());
  } catch (...) {
    // a text that cannot be carried over runs, and fails, at the Open
  }
}

}  // namespace ado
