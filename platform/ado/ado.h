// ADO, the platform's data-access component: _Connection and _Recordset over an SQLite 3 file.
// Only what the module uses is here. Every failure raises _com_error with a result code and,
// where the engine gives one, a description (see the codes below); destructors never throw.
// Both classes are created by program identifier, "ADODB.Connection" and "ADODB.Recordset".
// A connection and its recordsets are used by one thread at a time.
#pragma once

#include <memory>
#include <string>

#include "platform/com/bstr.h"
#include "platform/com/com_error.h"
#include "platform/com/com_ptr.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
#include "platform/win32/types.h"

struct sqlite3;
namespace ado::pg {
class Session;
class Recordset;
}  // namespace ado::pg
namespace ado {
class KeyCursor;
}

enum CursorTypeEnum {
  adOpenUnspecified = -1,
  adOpenForwardOnly = 0,
  adOpenKeyset = 1,
  adOpenDynamic = 2,
  adOpenStatic = 3,
};

enum LockTypeEnum {
  adLockUnspecified = -1,
  adLockReadOnly = 1,
  adLockPessimistic = 2,
  adLockOptimistic = 3,
  adLockBatchOptimistic = 4,
};

enum CommandTypeEnum {
  adCmdUnspecified = -1,
  adCmdText = 1,
  adCmdTable = 2,
  adCmdStoredProc = 4,
  adCmdUnknown = 8,
  adCmdFile = 256,
  adCmdTableDirect = 512,
};

enum ObjectStateEnum {
  adStateClosed = 0,
  adStateOpen = 1,
};

// ADO's own error numbers; raised as the HRESULT 0x800A0000 | number (AdoError).
enum ErrorValueEnum {
  adErrInvalidArgument = 3001,      // 0x800A0BB9 an argument of the wrong type or value
  adErrNoCurrentRecord = 3021,      // 0x800A0BCD no current row (EOF)
  adErrFeatureNotAvailable = 3251,  // 0x800A0CB3 writing to a read-only recordset
  adErrItemNotFound = 3265,         // 0x800A0CC1 no field of that name or ordinal
  adErrObjectClosed = 3704,         // 0x800A0E78 operation on a closed object
  adErrObjectOpen = 3705,           // 0x800A0E79 opening an object that is open
  adErrInvalidConnection = 3709,    // 0x800A0E7D no usable (open) connection
};
constexpr HRESULT AdoError(ErrorValueEnum e) { return static_cast<HRESULT>(0x800A0000u | static_cast<unsigned>(e)); }

// Codes of the data provider. Besides these: E_FAIL for any other engine failure (a missing or
// locked file, "database is locked", an I/O error) with the engine's text as description,
// E_OUTOFMEMORY, DISP_E_TYPEMISMATCH for a value that is no number where one is needed, and
// DISP_E_OVERFLOW for a number that does not fit the field.
constexpr HRESULT DB_E_NOCOMMAND = static_cast<HRESULT>(0x80040E0C);             // empty command text
constexpr HRESULT DB_E_ERRORSINCOMMAND = static_cast<HRESULT>(0x80040E14);       // SQL error in the text
constexpr HRESULT DB_E_INTEGRITYVIOLATION = static_cast<HRESULT>(0x80040E2F);    // a constraint refused a write
constexpr HRESULT DB_E_NOTABLE = static_cast<HRESULT>(0x80040E37);               // no such table
constexpr HRESULT DB_E_CONCURRENCYVIOLATION = static_cast<HRESULT>(0x80040E38);  // row changed since read
constexpr HRESULT XACT_E_NOTRANSACTION = static_cast<HRESULT>(0x8004D00E);       // commit/rollback without one
constexpr HRESULT XACT_E_XTIONEXISTS = static_cast<HRESULT>(0x8004D013);         // nested BeginTrans

// One open account book.
class _Connection : public com::RefCounted {
 public:
  _Connection();
  _Connection(const _Connection&) = delete;
  _Connection& operator=(const _Connection&) = delete;

  // Opens an existing SQLite file for reading and writing; never creates one. The connection
  // string is a plain path or ";"-separated key=value pairs with "Data Source=<path>" (keys
  // without regard to case; other keys are ignored); a path with "=" in it needs the key form.
  // A file that is no database fails here.
  // User and password are ignored: a book has no login.
  // With "Provider=PostgreSQL" the string names a book on a PostgreSQL server instead (keys in
  // pg/pg_connection_string.h); one server connection per _Connection. Its password comes from
  // PGPASSWORD or the user's password file only: one given here is refused.
  HRESULT Open(const _bstr_t& connectionString, const _bstr_t& userId = "", const _bstr_t& password = "",
               long options = -1);
  // Closes the file; an open transaction is rolled back.
  HRESULT Close();
  long GetState() const;  // adStateClosed or adStateOpen

  // How long a statement waits for a lock that another connection holds, before it fails with
  // "database is locked". Unlike ADO (30 seconds, 0 for ever), the default is 5 seconds and
  // 0 means no waiting. Applies at once and to later Opens.
  void PutCommandTimeout(long seconds);
  long GetCommandTimeout() const;
  void SetBusyTimeout(int milliseconds);  // the same in milliseconds, for tests and tools

  // BeginTrans takes the write lock at once (waiting up to the timeout for other writers) and
  // returns the nesting level 1; a transaction inside a transaction is refused. Writers of one
  // book get the lock in the order they asked for it, across processes: they queue in a lock file
  // beside the book ("<book>-lock", see write_queue.h) until the transaction ends. On a server
  // book the lock is the transaction's own and goes when its commit or rollback is done
  // (pg/pg_session.h).
  long BeginTrans();
  HRESULT CommitTrans();
  HRESULT RollbackTrans();

 protected:
  ~_Connection() override;

 private:
  friend class _Recordset;
  friend class ado::KeyCursor;
  sqlite3* Handle() const;  // nullptr when closed or on a server
  ado::pg::Session* Server() const;  // the server connection, or nullptr

  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

using _ConnectionPtr = _com_ptr_t<_Connection>;

// One field of the current row as GetCollectRow reads it: by its ordinal, as text or as a number.
struct FieldRead {
  long ordinal = 0;
  std::string* text = nullptr;  // a text field: its text goes here, as GetCollectText gives it
  bool read = false;            // set when the value was read so; otherwise GetCollect reads it
  int number = 0;               // a field without `text`: its number, as GetCollectInt gives it
};

// The rows of one query. Every cursor type is served as a static cursor: the query runs to its
// end at Open and its rows are held (a snapshot), so the statement is finished before Open
// returns. Changes go back to the table with PutCollect and Update under an optimistic check.
class _Recordset : public com::RefCounted {
 public:
  _Recordset();
  _Recordset(const _Recordset&) = delete;
  _Recordset& operator=(const _Recordset&) = delete;

  // `source`: the SQL text. Positions on the first row, or at end when there is none. The
  // recordset keeps a reference to the connection until it is closed. A statement that returns
  // no columns is run and leaves the recordset closed, as ADO does.
  HRESULT Open(const _variant_t& source, _Connection* activeConnection, CursorTypeEnum cursorType = adOpenUnspecified,
               LockTypeEnum lockType = adLockUnspecified, long options = adCmdUnspecified);
  HRESULT Open(const _variant_t& source, const _ConnectionPtr& activeConnection,
               CursorTypeEnum cursorType = adOpenUnspecified, LockTypeEnum lockType = adLockUnspecified,
               long options = adCmdUnspecified);
  // Drops the rows and any changes not yet written. Closing a closed recordset raises.
  HRESULT Close();
  long GetState() const;  // adStateClosed or adStateOpen

  // ADO calls this property EOF; that name is a C macro here.
  VARIANT_BOOL GetadoEOF() const;
  bool IsEOF() const { return GetadoEOF() != VARIANT_FALSE; }
  long GetRecordCount() const;
  // Moving away from a row with changes writes them first (an implicit Update), as in ADO.
  // MoveFirst on a recordset without rows raises adErrNoCurrentRecord.
  HRESULT MoveNext();
  HRESULT MoveFirst();

  // The value of a field of the current row; `index` is the field name (without regard to
  // letter case) or its ordinal from 0. VT_NULL for SQL NULL; VT_I4 or, beyond 32 bits, VT_I8;
  // VT_R8; VT_BSTR. A column declared DECIMAL(p,s) or NUMERIC(p,s) gives VT_DECIMAL with scale s
  // whatever the engine stored (a stored text that is no number raises DISP_E_TYPEMISMATCH).
  // A changed field gives its new value.
  _variant_t GetCollect(const _variant_t& index) const;
  // The same by a field name in code page 936; ASCII names are looked up as they stand.
  _variant_t GetCollect(const char* name) const;
  // By ordinal (these also keep a literal 0 from being taken for a null name).
  _variant_t GetCollect(int ordinal) const { return GetCollect(static_cast<long>(ordinal)); }
  _variant_t GetCollect(long ordinal) const;
  // This library's addition to ADO's interface: the road for reading a field row after row. The ordinal
  // of a field name, looked up as GetCollect looks it up (raises adErrItemNotFound likewise)...
  long GetFieldOrdinal(const char* name) const;
  long GetFieldOrdinal(const _variant_t& index) const;
  // ...and the field's value as code page 936 text, without a variant, when it is a text in a
  // field that is no decimal: then `gbk` holds what VariantText(GetCollect(ordinal)) would give
  // and the result is true. For any other value (NULL, a number, a decimal) it is false and `gbk`
  // is untouched; GetCollect reads such a value.
  bool GetCollectText(long ordinal, std::string& gbk) const;
  // ...and likewise an integer, when the field holds one that fits in an int and is no decimal;
  // false for any other value, with `value` untouched.
  bool GetCollectInt(long ordinal, int& value) const;
  // ...and several fields of the current row in one call, each read as those two read it and
  // its `read` set accordingly (a field not read keeps its old text and number): one call a row
  // instead of one a field, which counts in a loop over many rows. True when every field was read
  // so.
  bool GetCollectRow(FieldRead* fields, int count) const;
  // This library's addition (ADO gives it as Fields(index)->NumericScale): the digits
  // after the point to which PutCollect rounds a number for the field, s for a column declared
  // DECIMAL(p,s) or NUMERIC(p,s), 0 for an integer column, -1 for any other. Needs no current row.
  int GetFieldScale(const _variant_t& index) const;
  // Sets a field of the current row in the pending changes, converted to the field's type: a
  // text for a decimal or integer field must be a number (else DISP_E_TYPEMISMATCH, and the
  // change is not taken). VT_NULL or VT_EMPTY set SQL NULL.
  void PutCollect(const _variant_t& index, const _variant_t& value);
  // Writes the pending changes of the current row to its table, found by the table's primary key,
  // and only if the changed fields still hold the values that were read; otherwise raises
  // DB_E_CONCURRENCYVIOLATION and writes nothing. The row then holds the stored values. A field
  // and a value may be given to set one field first. No pending changes: nothing happens.
  HRESULT Update(const _variant_t& fields = vtMissing, const _variant_t& values = vtMissing);
  // Drops the pending changes of the current row.
  HRESULT CancelUpdate();

 protected:
  ~_Recordset() override;

 private:
  static sqlite3* HandleOf(const _Connection& connection) { return connection.Handle(); }
  static ado::pg::Session* ServerOf(const _Connection& connection) { return connection.Server(); }

  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

using _RecordsetPtr = _com_ptr_t<_Recordset>;
