// The rows of one query on a server book, with the contract of the embedded book's recordset:
// a static snapshot (the server's whole answer, held until Close), fields by name without regard
// to letter case or by ordinal, and changes written back by the table's primary key under the
// optimistic check (the changed fields must still hold what was read, else
// DB_E_CONCURRENCYVIOLATION and nothing is written).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ado/column_type.h"
#include "platform/ado/field_index.h"
#include "platform/ado/pg/pg_session.h"
#include "platform/ado/row_store.h"
#include "platform/ado/row_update.h"
#include "platform/com/variant.h"

namespace ado::pg {

// What a column of the answer is: its name, origin (table and attribute, 0 for an expression)
// and how its texts convert.
struct Column {
  std::string name;
  unsigned int table = 0;
  int attribute = 0;
  ado::detail::ColumnType type;
  bool boolean = false;  // "t"/"f" on the wire, read as 1/0
};

// The column type of a server type (oid and modifier): integers, floats, NUMERIC(p,s) with its
// scale, texts; anything else is read as its text.
Column DescribeServerColumn(unsigned int typeOid, int typeModifier);
// A field as the server sends it (text; nullopt for NULL) read as the column's value.
ado::detail::ValueView ServerValue(std::optional<std::string_view> text, const Column& column);

class Recordset {
 public:
  // Runs the module's SQL text. False when the statement returns no rows of columns (it has run;
  // the recordset stays closed).
  bool Open(Session& session, std::string_view sql, bool readOnly);

  bool AtEnd() const { return m_current >= m_rowCount; }
  std::size_t RowCount() const { return m_rowCount; }
  // Moving away from a row with changes writes them first, on `session` (the recordset's
  // connection, nullptr when it is closed).
  void MoveNext(Session* session);
  void MoveFirst(Session* session);

  int ColumnOf(const _variant_t& index) const;
  int ColumnAt(long ordinal) const { return ado::detail::ColumnAt(m_columns.size(), ordinal); }
  int ColumnNamed(std::string_view utf8) const;
  const ado::detail::ColumnType& TypeOf(int column) const { return m_columns[static_cast<std::size_t>(column)].type; }
  _variant_t Read(int column) const;
  // A text of a text field without a variant (ado::detail::ReadFieldText); false for any other value.
  bool ReadText(int column, std::string& gbk) const;
  // An integer that fits in an int, without a variant (ado::detail::ReadFieldInt); false otherwise.
  bool ReadInt(int column, int& value) const;
  void Put(int column, const _variant_t& value);
  // Writes the pending changes of the current row on `session` (nothing when there are none);
  // raises without a current row, on a read-only recordset or a closed connection, as Update does.
  void WritePending(Session* session);
  bool HasPending() const { return !m_pending.empty(); }
  void CancelPending() { m_pending.clear(); }

 private:
  void RequireRow() const;
  // The text of a cell as the snapshot now holds it; nullopt for NULL.
  std::optional<std::string_view> Cell(std::size_t row, int column) const;
  ado::detail::ValueView View(std::optional<std::string_view> text, int column) const {
    return ServerValue(text, m_columns[static_cast<std::size_t>(column)]);
  }
  // A field of the current row as it stands: a pending change first.
  ado::detail::ValueView Current(int column) const;

  Result m_result;
  std::size_t m_rowCount = 0;  // the answer's rows, read once: every field read asks
  bool m_readOnly = true;
  std::vector<Column> m_columns;
  ado::detail::FieldIndex m_fields;
  std::size_t m_current = 0;
  std::vector<ado::detail::FieldChange> m_pending;
  // Cells written back by Update (row * columns + column); nullopt for NULL.
  std::unordered_map<std::size_t, std::optional<std::string>> m_written;
};

}  // namespace ado::pg
