/*
 * Runs a command text and holds its rows for a cursor that steps forward or returns to the first
 * row, with edits of the current row written back to the table. Open picks one of two paths: on an
 * embedded book it steps the SQLite statement to its end and packs the rows into a RowStore, on a
 * server book it hands the work to pg::Recordset, and later calls follow the same choice. Put
 * values wait in a pending list that reads consult first; MoveNext, MoveFirst and Update write
 * them, CancelUpdate and Close discard them. Everything but Open and GetState needs an open
 * recordset.
 */
#include <sqlite3.h>

#include <cctype>
#include <span>
#include <string>
#include <vector>

#include "platform/ado/ado.h"
#include "platform/ado/field_index.h"
#include "platform/ado/field_value.h"
#include "platform/ado/open_observer.h"
#include "platform/ado/pg/pg_recordset.h"
#include "platform/ado/provider_error.h"
#include "platform/ado/result_columns.h"
#include "platform/ado/row_store.h"
#include "platform/ado/row_update.h"
#include "platform/ado/statement.h"

using ado::detail::FieldChange;
using ado::detail::Raise;
using ado::detail::RaiseEngine;

namespace {

// True when what follows the statement is only blanks, semicolons and comments.
bool NothingFollows(std::string_view rest) {
  // Skips one blank, semicolon or comment per pass. For "; -- x\n" the index goes 0, 1, 2, then
  // past the line end to 7, the length, so the answer is true; "; SELECT 1" stops at the S with
  // false. A comment that is not closed runs to the end of the text.
  size_t i = 0;
  while (i < rest.size()) {
    // The cast matters: isspace is undefined for negative values, which bytes from 0x80 up become
    // where char is signed.
    if (rest[i] == ';' || std::isspace(static_cast<unsigned char>(rest[i]))) {
      ++i;
    } else if (rest.substr(i, 2) == "--") {
      const size_t end = rest.find('\n', i);
      i = end == std::string_view::npos ? rest.size() : end + 1;
    } else if (rest.substr(i, 2) == "/*") {
      const size_t end = rest.find("*/", i + 2);
      i = end == std::string_view::npos ? rest.size() : end + 2;
    } else {
      return false;
    }
  }
  return true;
}

// A static inside the function is built at its first use, so it is ready even for callers that run
// while the library loads. An empty function means nobody listens.
std::function<void(const ado::OpenCall&)>& OpenObserver() {
  static std::function<void(const ado::OpenCall&)> observer;
  return observer;
}

}  // namespace

void ado::SetOpenObserver(std::function<void(const OpenCall&)> observer) { OpenObserver() = std::move(observer); }

// Calling an empty std::function throws, hence the test.
void ado::detail::NotifyOpen(const OpenCall& call) {
  if (OpenObserver()) OpenObserver()(call);
}

// While open, the rows live either in `server` or in `columns`, `fields` and `rows`, not in both;
// methods test `server` first. While closed, Drop has left all of it empty.
struct _Recordset::Impl {
  bool open = false;
  _ConnectionPtr connection;
  // Open turns adLockUnspecified into adLockReadOnly before storing it, so RequireWritable has one
  // value to test.
  LockTypeEnum lock = adLockReadOnly;
  std::vector<ado::detail::ResultColumn> columns;
  ado::detail::FieldIndex fields;
  ado::detail::RowStore rows;
  // Runs from 0 to the row count; equal to the count means EOF.
  std::size_t current = 0;
  std::vector<FieldChange> pending;  // changes of the current row, one per column
  // The rows of a query on a server book (pg/pg_recordset.h); the members above stay empty.
  std::unique_ptr<ado::pg::Recordset> server;
  // The server connection to write on: the connection's, as long as it is open.
  ado::pg::Session* WriteSession() const { return connection ? ServerOf(*connection.GetInterfacePtr()) : nullptr; }

  // Also undoes an Open that failed halfway, so it must clear whatever Open fills. Pending changes
  // are thrown away here, not written.
  void Drop() {
    open = false;
    server.reset();
    connection = nullptr;
    columns.clear();
    fields.Clear();
    rows.Reset(0);
    current = 0;
    pending.clear();
  }

  void RequireOpen() const {
    if (!open) Raise(AdoError(adErrObjectClosed), "The recordset is closed.");
  }
  // An empty result is at its end from the start, as 0 >= 0.
  bool AtEnd() const { return server ? server->AtEnd() : current >= rows.RowCount(); }
  void RequireRow() const {
    if (AtEnd())
      Raise(AdoError(adErrNoCurrentRecord),
            "There is no current row: the recordset stands at its end (EOF).");
  }
  void RequireWritable() const {
    if (lock == adLockReadOnly)
      Raise(AdoError(adErrFeatureNotAvailable), "The recordset was opened read-only and does not support updating.");
  }

  // A field of the current row as it stands: a pending change first.
  ado::detail::ValueView CurrentValue(int column) const {
    // Must come first: RowStore::Get does not check the row number. The view returned points into
    // the pending list or the store, so use it before either changes.
    RequireRow();
    if (!pending.empty())
      if (const FieldChange* change = PendingFor(column)) return change->value.View();
    return rows.Get(current, column);
  }
  _variant_t ReadColumn(int column) const {
    const ado::detail::ValueView value = CurrentValue(column);
    const ado::detail::ResultColumn& info = columns[static_cast<size_t>(column)];
    return ado::detail::ReadField(value, info.type, info.name);
  }

  int ColumnNamed(std::string_view utf8) const { return ado::detail::ColumnNamed(fields, utf8); }
  int ColumnOf(const _variant_t& index) const { return ado::detail::ColumnOf(fields, columns.size(), index); }
  int ColumnAt(long ordinal) const { return ado::detail::ColumnAt(columns.size(), ordinal); }

  // The pointer goes into the vector and is stale once `pending` grows or is cleared.
  const FieldChange* PendingFor(int column) const {
    for (const FieldChange& change : pending)
      if (change.column == column) return &change;
    return nullptr;
  }

  // Callers make sure that something is pending and that `current` is still the edited row. An
  // error thrown by the write leaves `pending` as it was, so the changes can be tried again or
  // cancelled.
  void WritePending() {
    sqlite3* db = connection ? HandleOf(*connection.GetInterfacePtr()) : nullptr;
    if (!db)
      Raise(AdoError(adErrInvalidConnection),
            "The connection of the recordset is closed; the changes cannot be written.");
    const std::vector<ado::detail::OwnedValue> stored =
        ado::detail::WriteRowChanges(db, columns, rows, current, pending);
    // The row takes what the table now holds, in every field that shows a changed column.
    for (size_t i = 0; i < pending.size(); ++i) {
      // A query may show one table column twice. After "SELECT a, a AS b", a change of field 0
      // sets cells 0 and 1, as both have the same origin. The test on the index covers the changed
      // field itself, since SameOrigin is false for a column without a table.
      const ado::detail::ResultColumn& changed = columns[static_cast<size_t>(pending[i].column)];
      for (size_t c = 0; c < columns.size(); ++c)
        if (static_cast<int>(c) == pending[i].column || columns[c].SameOrigin(changed))
          rows.Set(current, static_cast<int>(c), stored[i].View());
    }
    pending.clear();
  }
};

_Recordset::_Recordset() : m_impl(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to delete it. Changes still pending are
// not written.
_Recordset::~_Recordset() = default;

HRESULT _Recordset::Open(const _variant_t& source, const _ConnectionPtr& activeConnection, CursorTypeEnum cursorType,
                         LockTypeEnum lockType, long options) {
  return Open(source, activeConnection.GetInterfacePtr(), cursorType, lockType, options);
}

HRESULT _Recordset::Open(const _variant_t& source, _Connection* activeConnection, CursorTypeEnum cursorType,
                         LockTypeEnum lockType, long options) {
  return ado::detail::Guarded([&]() {
    // The observer hears of the call before any check, so an Open that then fails is reported too,
    // and a source that is not text arrives as an empty string. Testing here first saves building
    // the text when nobody listens.
    if (OpenObserver())
      ado::detail::NotifyOpen(
          {source.vt == VT_BSTR ? source.TextValue().Utf8() : std::string(), cursorType, lockType, options});
    Impl& r = *m_impl;
    if (r.open) Raise(AdoError(adErrObjectOpen), "The recordset is open already; close it first.");
    sqlite3* db = activeConnection ? HandleOf(*activeConnection) : nullptr;
    ado::pg::Session* server = activeConnection ? ServerOf(*activeConnection) : nullptr;
    if (!db && !server)
      Raise(AdoError(adErrInvalidConnection),
            "The recordset has no open connection to run on.");
    if (source.vt != VT_BSTR) Raise(AdoError(adErrInvalidArgument), "The source of a recordset is its SQL text.");
    // adCmdUnspecified is -1, with every bit set, and would match the mask; it has to be let
    // through before the bits are tested.
    if (options != adCmdUnspecified && (options & (adCmdTable | adCmdStoredProc | adCmdFile | adCmdTableDirect)))
      Raise(AdoError(adErrInvalidArgument), "Only command text is supported as the source of a recordset.");

    const std::string& sql = source.TextValue().Utf8();
    const LockTypeEnum lock = lockType == adLockUnspecified ? adLockReadOnly : lockType;
    if (server) {
      // Built aside and moved in after success: an error or a command without rows leaves this
      // recordset closed and untouched, with nothing to undo.
      auto rows = std::make_unique<ado::pg::Recordset>();
      if (!rows->Open(*server, sql, lock == adLockReadOnly)) return S_OK;  // no rows: stays closed
      r.server = std::move(rows);
      r.open = true;
      r.connection = activeConnection;
      r.lock = lock;
      return S_OK;
    }
    std::string_view rest;
    ado::detail::Statement statement = ado::detail::Prepare(db, sql, &rest);
    if (!statement) Raise(DB_E_NOCOMMAND, "The command text holds no statement.");
    // Tested before the first step, so a text with two statements is refused before any of it has
    // run.
    if (!NothingFollows(rest))
      Raise(DB_E_ERRORSINCOMMAND, "The command text holds more than one statement: " + sql);

    const int count = sqlite3_column_count(statement.get());
    // From here the members are filled in place, so an error has to empty them again; otherwise a
    // closed recordset would keep half a result.
    try {
      r.columns = ado::detail::DescribeColumns(statement.get());
      std::vector<std::string> names;
      names.reserve(r.columns.size());
      for (const auto& c : r.columns) names.push_back(c.name);
      r.fields.Build(names);
      // Must precede the first AppendRow, which takes its number of cells per row from this call.
      r.rows.Reset(count);
      int rc;
      // This loop is also what executes a statement without columns, such as an UPDATE, which goes
      // straight to SQLITE_DONE. Any other final code, even after some rows, fails the whole Open.
      while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        if (count) r.rows.AppendRow(statement.get());
      if (rc != SQLITE_DONE) RaiseEngine(db, rc);
    } catch (...) {
      r.Drop();
      throw;
    }
    // The rows are copies by now, so the statement need not outlive the reading.
    statement.reset();
    if (count == 0) {  // a statement without rows has run; the recordset stays closed
      r.Drop();
      return S_OK;
    }
    r.open = true;
    r.connection = activeConnection;
    r.lock = lock;
    r.current = 0;
    return S_OK;
  });
}

// Closing twice raises adErrObjectClosed, and changes not yet written are lost; call Update first
// to keep them.
HRESULT _Recordset::Close() {
  m_impl->RequireOpen();
  m_impl->Drop();
  return S_OK;
}

long _Recordset::GetState() const { return m_impl->open ? adStateOpen : adStateClosed; }

// A closed recordset raises instead of answering true, so a loop on EOF cannot mistake it for an
// empty result.
VARIANT_BOOL _Recordset::GetadoEOF() const {
  m_impl->RequireOpen();
  return m_impl->AtEnd() ? VARIANT_TRUE : VARIANT_FALSE;
}

long _Recordset::GetRecordCount() const {
  m_impl->RequireOpen();
  if (m_impl->server) return static_cast<long>(m_impl->server->RowCount());
  return static_cast<long>(m_impl->rows.RowCount());
}

HRESULT _Recordset::MoveNext() {
  return ado::detail::Guarded([&]() {
    Impl& r = *m_impl;
    r.RequireOpen();
    if (r.server) {
      r.server->MoveNext(r.WriteSession());
      return S_OK;
    }
    // Moving off the last row is allowed, moving on from EOF is not. With two rows `current` goes
    // 0, 1, 2, and the third call raises adErrNoCurrentRecord.
    r.RequireRow();
    // The write comes before the step because it applies to `current`; if it throws, the cursor
    // stays on the edited row.
    if (!r.pending.empty()) r.WritePending();
    ++r.current;
    return S_OK;
  });
}

HRESULT _Recordset::MoveFirst() {
  return ado::detail::Guarded([&]() {
    Impl& r = *m_impl;
    r.RequireOpen();
    if (r.server) {
      r.server->MoveFirst(r.WriteSession());
      return S_OK;
    }
    // Written before `current` is reset, or the changes would land on the first row.
    if (!r.pending.empty()) r.WritePending();
    // Going back from EOF is fine, so a row is demanded just for an empty result, where RequireRow
    // raises.
    if (r.rows.RowCount() == 0) r.RequireRow();
    r.current = 0;
    return S_OK;
  });
}

_variant_t _Recordset::GetCollect(const char* name) const {
  // ColumnNamed expects UTF-8. An ASCII name is the same bytes there and is looked up directly; a
  // name with a byte of 0x80 or more goes through the _variant_t overload. A null name counts as
  // an empty one.
  for (const char* p = name; p && *p; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80) return GetCollect(_variant_t(name));
  return ado::detail::Guarded([&]() {
    const Impl& r = *m_impl;
    r.RequireOpen();
    if (r.server) return r.server->Read(r.server->ColumnNamed(name ? name : ""));
    return r.ReadColumn(r.ColumnNamed(name ? name : ""));
  });
}

_variant_t _Recordset::GetCollect(long ordinal) const {
  return ado::detail::Guarded([&]() {
    const Impl& r = *m_impl;
    r.RequireOpen();
    if (r.server) return r.server->Read(r.server->ColumnAt(ordinal));
    // The column is resolved before the row is looked at, so an error about the ordinal comes
    // ahead of the one about EOF.
    return r.ReadColumn(r.ColumnAt(ordinal));
  });
}

_variant_t _Recordset::GetCollect(const _variant_t& index) const {
  return ado::detail::Guarded([&]() {
    const Impl& r = *m_impl;
    r.RequireOpen();
    if (r.server) return r.server->Read(r.server->ColumnOf(index));
    return r.ReadColumn(r.ColumnOf(index));
  });
}

// Asks for no current row, so a caller can fetch ordinals once, even on an empty result, and read
// by number afterwards.
long _Recordset::GetFieldOrdinal(const char* name) const {
  for (const char* p = name; p && *p; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80) return GetFieldOrdinal(_variant_t(name));
  return ado::detail::Guarded([&]() -> long {
    const Impl& r = *m_impl;
    r.RequireOpen();
    // An ASCII name is looked up as it stands, as GetCollect does.
    return r.server ? r.server->ColumnNamed(name ? name : "") : r.ColumnNamed(name ? name : "");
  });
}

long _Recordset::GetFieldOrdinal(const _variant_t& index) const {
  return ado::detail::Guarded([&]() -> long {
    const Impl& r = *m_impl;
    r.RequireOpen();
    return r.server ? r.server->ColumnOf(index) : r.ColumnOf(index);
  });
}

bool _Recordset::GetCollectText(long ordinal, std::string& gbk) const {
  FieldRead field;
  field.ordinal = ordinal;
  field.text = &gbk;
  return GetCollectRow(&field, 1);
}

// The caller's `value` is assigned only when the read succeeded, and otherwise keeps what it held.
bool _Recordset::GetCollectInt(long ordinal, int& value) const {
  FieldRead field;
  field.ordinal = ordinal;
  GetCollectRow(&field, 1);
  if (field.read) value = field.number;
  return field.read;
}

// A field with a `text` target is read as text, one without as a number. A field that cannot be
// read does not stop the others: its own `read` tells, and the result is true only if all
// succeeded. A count of 0 gives true.
bool _Recordset::GetCollectRow(FieldRead* fields, int count) const {
  return ado::detail::Guarded([&]() {
    const Impl& r = *m_impl;
    r.RequireOpen();
    if (r.server) {
      bool all = true;
      for (FieldRead& f : std::span(fields, static_cast<size_t>(count))) {
        const int column = r.server->ColumnAt(f.ordinal);
        f.read = f.text ? r.server->ReadText(column, *f.text) : r.server->ReadInt(column, f.number);
        all = all && f.read;
      }
      return all;
    }
    bool all = true;
    const auto read = [&all](FieldRead& f, const ado::detail::ValueView& value, const ado::detail::ColumnType& type) {
      f.read = f.text ? ado::detail::ReadFieldText(value, type, *f.text) : ado::detail::ReadFieldInt(value, type, f.number);
      all = all && f.read;
    };
    const std::size_t columnCount = r.columns.size();
    // The walk below sees stored cells alone, so a row with pending changes goes through
    // CurrentValue, which prefers them. So does a cursor at EOF, where CurrentValue raises.
    if (!r.pending.empty() || r.AtEnd()) {
      for (FieldRead& f : std::span(fields, static_cast<size_t>(count))) {
        const int column = ado::detail::ColumnAt(columnCount, f.ordinal);  // before the row's check
        read(f, r.CurrentValue(column), r.columns[static_cast<size_t>(column)].type);
      }
      return all;
    }
    // The row's cells in one walk from its start, each field's cell found on the way.
    const char* const start = r.rows.RowData(r.current);
    const char* p = start;
    long at = 0;
    for (FieldRead& f : std::span(fields, static_cast<size_t>(count))) {
      const int column = ado::detail::ColumnAt(columnCount, f.ordinal);
      // `p` is the start of cell `at`, and cells can be skipped forward only. Ordinals 2, 5, 1
      // skip two cells and read 2, skip 3 and 4 and read 5, then restart and skip one to read 1.
      // Asking for the same column twice restarts as well, so ascending ordinals are the cheapest.
      if (column < at) p = start, at = 0;
      for (; at < column; ++at) p = ado::detail::ReadCell(p, nullptr);
      // Counted ahead of the reading: both branches below leave `p` behind this cell, which
      // restores the match of `p` and `at`.
      ++at;
      const ado::detail::ColumnType& type = r.columns[static_cast<size_t>(column)].type;
      if (f.text && ado::detail::IsPlainText(static_cast<ado::detail::CellType>(*p), type)) {
        // A text read into a text, the usual case: converted where its bytes lie.
        std::uint64_t length;
        // One byte past the tag lies the length, then the text itself; this must follow the layout
        // that RowStore::AppendCell writes.
        const char* bytes = ado::detail::ReadVarint(p + 1, length);
        ado::detail::ReadTextBytes(std::string_view(bytes, static_cast<size_t>(length)), *f.text);
        f.read = true;
        p = bytes + length;
        continue;
      }
      ado::detail::ValueView value;
      p = ado::detail::ReadCell(p, &value);
      read(f, value, type);
    }
    return all;
  });
}

// Depends on the column's type and not on a value, so no current row is needed.
int _Recordset::GetFieldScale(const _variant_t& index) const {
  return ado::detail::Guarded([&]() {
    const Impl& r = *m_impl;
    r.RequireOpen();
    if (r.server) return ado::detail::RoundingScale(r.server->TypeOf(r.server->ColumnOf(index)));
    return ado::detail::RoundingScale(r.columns[static_cast<size_t>(r.ColumnOf(index))].type);
  });
}

// Nothing reaches the table here: the value waits in `pending` until a move or Update writes it,
// and reads of this row show it meanwhile.
void _Recordset::PutCollect(const _variant_t& index, const _variant_t& value) {
  return ado::detail::Guarded([&]() {
    Impl& r = *m_impl;
    r.RequireOpen();
    if (r.server) return r.server->Put(r.server->ColumnOf(index), value);
    const int column = r.ColumnOf(index);
    r.RequireRow();
    r.RequireWritable();
    const ado::detail::ResultColumn& info = r.columns[static_cast<size_t>(column)];
    // Converted before `pending` is touched, so a failed conversion leaves an earlier change of
    // the column in place.
    ado::detail::OwnedValue stored = ado::detail::ValueToStore(value, info.type, info.name);
    // A second value for a column replaces the first. PendingFor returns the first match, so a
    // duplicate entry would hide the newer value.
    for (FieldChange& change : r.pending)
      if (change.column == column) {
        change.value = std::move(stored);
        return;
      }
    r.pending.push_back(FieldChange{column, std::move(stored)});
  });
}

// With a field given, puts it and then writes it together with the changes already pending; with
// none, writes those alone. If the write fails, the new value stays pending too, until
// CancelUpdate.
HRESULT _Recordset::Update(const _variant_t& fields, const _variant_t& values) {
  return ado::detail::Guarded([&]() {
    Impl& r = *m_impl;
    r.RequireOpen();
    if (!fields.IsMissing()) {
      if (values.IsMissing()) Raise(AdoError(adErrInvalidArgument), "Update was given a field but no value.");
      PutCollect(fields, values);
    }
    if (r.server) {
      r.server->WritePending(r.WriteSession());
      return S_OK;
    }
    // Checked even with nothing pending, so Update on a read-only recordset or at EOF raises
    // rather than passing silently.
    r.RequireRow();
    r.RequireWritable();
    if (!r.pending.empty()) r.WritePending();
    return S_OK;
  });
}

// Clearing the list is enough to bring the old values back, as the stored row is not altered
// before WritePending succeeds. Needs no current row.
HRESULT _Recordset::CancelUpdate() {
  m_impl->RequireOpen();
  m_impl->pending.clear();
  if (m_impl->server) m_impl->server->CancelPending();
  return S_OK;
}

namespace {
// Registered while the library loads, in the file of the class it creates (see connection.cpp).
[[maybe_unused]] __attribute__((used)) const bool kRegistered = [] {
  // The constant exists for the effect of its initialiser; nothing reads it, and the `used`
  // attribute keeps it from being dropped.
  com::RegisterClassFactory("ADODB.Recordset", []() -> IUnknown* { return new _Recordset; });
  return true;
}();
}  // namespace
