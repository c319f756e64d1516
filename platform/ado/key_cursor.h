// ado::KeyCursor: the keys of a long ordered query, stepped in slices. This library's addition
// to the data layer: a list that can grow with the book fixes its rows' keys, order and count this way
// and reads their other fields later, by key, in batches (KeysCondition).
//
// Open runs the SQL text unchanged and stands before its first row; Next reads the key field of
// the rows that follow, as a 32-bit integer (a field of another numeric type is converted as
// GetCollect's value converts), and may return while rows remain, with the query still open.
// The rows are those of one moment: on an embedded book the open query holds its read snapshot
// (every read on the same connection sees the book as at Open; writers on other connections wait
// for the lock) until the end is reached or Close; on a server book they come through a cursor
// in a read-only transaction of the connection's. Every failure raises _com_error; the cursor is
// closed then. The cursor holds a reference to its connection while open. On a server book a
// transaction cannot begin while a cursor is open; one begun before it takes the cursor along
// when it ends.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ado/ado.h"

struct sqlite3;

namespace ado {

class KeyCursor {
 public:
  using Clock = std::chrono::steady_clock;

  KeyCursor();
  ~KeyCursor();
  KeyCursor(const KeyCursor&) = delete;
  KeyCursor& operator=(const KeyCursor&) = delete;

  // Raises as _Recordset::Open does for the same text, and adErrItemNotFound when the query has
  // no field of that name (looked up without regard to letter case).
  void Open(_Connection* connection, const _bstr_t& sql, const char* keyField);
  // Opens the keys (`keyColumn`, such as "Goods.nID_Gd") of the rows of `from` ("FROM ..." with its
  // joins) that meet `condition`, in the order `orderBy`, which must end in the key: the query
  // "SELECT <keyColumn> <from> WHERE <condition> ORDER BY <orderBy>". On an embedded book the
  // engine instead walks every row of `from` in that order with the condition as a column, and
  // Next passes over the rows that do not meet it, so that no single step waits for a sort of the
  // rows or for a long run of rows that do not meet the condition; unless no index serves the
  // order, or the engine would sort the rows and at most `sortLimit` meet the condition (counted
  // up to one more; 0 never counts): those it filters and sorts faster. Raises as Open.
  void OpenOrdered(_Connection* connection, const _bstr_t& keyColumn, const _bstr_t& from, const _bstr_t& condition,
                   const _bstr_t& orderBy, std::size_t sortLimit);
  // Appends the keys of the next rows, until `limit` rows were read, the clock passed `deadline`
  // (checked every few rows, after the first) or the rows ended. False once they ended: the cursor
  // is closed then.
  bool Next(std::vector<long>& keys, std::size_t limit, Clock::time_point deadline);
  bool IsOpen() const;
  // Ends the query and its snapshot; nothing when closed. Never throws.
  void Close() noexcept;

  // The condition that finds the rows of `keys` in a query over the key's table, in the
  // connection's dialect: "<field> IN (1,2)" on an embedded book, "<field> = ANY('{1,2}')" on a
  // server book. An empty list finds nothing.
  static std::string KeysCondition(const _Connection* connection, const char* field, const long* keys,
                                   std::size_t count);
  // Sends a query of the rows of some keys (its condition written by KeysCondition) on a server
  // book and returns at once, so that the server reads them while the caller goes on; the next
  // _Recordset::Open of the same text on that connection takes the answer. Nothing on a book file,
  // whose reads wait for no one. Never throws: a failure shows at the Open.
  static void ReadAhead(_Connection* connection, const _bstr_t& sql) noexcept;

 private:
  // Open's work on a UTF-8 text; `walk`: its second column is the condition the rows must meet.
  void OpenText(_Connection* connection, const std::string& sql, const char* keyField, bool walk);
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

namespace detail {
// Registers on a book file's connection the function the cursor's walks pass over rows with:
// kv_every(n) is 1 at every n-th call on the connection and 0 at the others. Returns the
// engine's result code.
int RegisterWalkFunction(sqlite3* db);
}  // namespace detail

}  // namespace ado
