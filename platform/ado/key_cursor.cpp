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

}  // namespace

struct KeyCursor::Impl {
  _ConnectionPtr connection;  // held while open, so that the handles below stay valid
  // An embedded book: the statement, stepped row by row.
  detail::Statement statement;
  sqlite3* db = nullptr;
  detail::ResultColumn key;
  int keyColumn = 0;
  // A server book: the rows of the last fetch not yet read, and the session's cursor.
  pg::Session* session = nullptr;
  pg::Result batch;
  int batchRow = 0;
  bool serverDone = false;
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
      if (read > 0 && Clock::now() >= deadline) return true;
      batch = session->FetchReadCursor(kServerFetchRows);
      batchRow = 0;
      serverDone = PQntuples(batch.get()) < kServerFetchRows;
    }
    return true;
  }

  bool NextEmbedded(std::vector<long>& keys, std::size_t limit, Clock::time_point deadline) {
    for (std::size_t read = 0; read < limit; ++read) {
      if (read > 0 && read % kClockEvery == 0 && Clock::now() >= deadline) return true;
      const int rc = sqlite3_step(statement.get());
      if (rc == SQLITE_DONE) {
        Close();
        return false;
      }
      if (rc != SQLITE_ROW) detail::RaiseEngine(db, rc);
      keys.push_back(KeyOf(detail::ColumnValue(statement.get(), keyColumn), key.type, key.name));
    }
    return true;
  }
};

KeyCursor::KeyCursor() : m_impl(std::make_unique<Impl>()) {}
KeyCursor::~KeyCursor() { m_impl->Close(); }

bool KeyCursor::IsOpen() const { return m_impl->IsOpen(); }
void KeyCursor::Close() noexcept { m_impl->Close(); }

void KeyCursor::Open(_Connection* connection, const _bstr_t& sql, const char* keyField) {
  detail::Guarded([&] {
    detail::NotifyOpen({sql.Utf8(), adOpenForwardOnly, adLockReadOnly, adCmdText});
    Impl& r = *m_impl;
    if (r.IsOpen()) Raise(AdoError(adErrObjectOpen), "The key cursor is open already; close it first.");
    sqlite3* db = connection ? connection->Handle() : nullptr;
    pg::Session* session = connection ? connection->Server() : nullptr;
    if (!db && !session) Raise(AdoError(adErrInvalidConnection), "The key cursor has no open connection to run on.");
    try {
      r.connection = connection;
      if (session) {
        // The first screen's rows come with the cursor (as many as the goods list takes for it: a
        // search walks the order index only until it has found them); the rest in fetches of
        // their own.
        constexpr long kFirstRows = 64;
        r.batch = session->OpenReadCursor(sql.Utf8(), kFirstRows);
        r.session = session;
        r.batchRow = 0;
        r.serverDone = PQntuples(r.batch.get()) < kFirstRows;
        std::vector<std::string> names;
        for (int i = 0; i < PQnfields(r.batch.get()); ++i) names.push_back(PQfname(r.batch.get(), i));
        r.keyColumn = KeyColumn(names, keyField);
        r.serverKey = pg::DescribeServerColumn(PQftype(r.batch.get(), r.keyColumn), PQfmod(r.batch.get(), r.keyColumn));
        r.serverKey.name = names[static_cast<std::size_t>(r.keyColumn)];
        return;
      }
      std::string_view rest;
      r.statement = detail::Prepare(db, sql.Utf8(), &rest);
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
  });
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

}  // namespace ado
