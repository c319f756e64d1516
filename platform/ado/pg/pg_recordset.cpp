/*
 * Keeps a query's result as the server sent it, in text form, and reads, edits and writes back its
 * rows. A read looks first at the current row's pending changes, then at values written since the
 * Open, and last at the result itself. Put only collects changes; moving off the row or calling
 * WritePending sends them as one UPDATE that also checks that the row still holds what was read.
 * What the server returns from it is laid over the result, which is never altered.
 */
#include "platform/ado/pg/pg_recordset.h"

#include <libpq-fe.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/ado/ado.h"
#include "platform/ado/field_value.h"
#include "platform/ado/provider_error.h"
#include "platform/com/decimal.h"

using ado::detail::CellType;
using ado::detail::ColumnKind;
using ado::detail::FieldChange;
using ado::detail::OwnedValue;
using ado::detail::Raise;
using ado::detail::ValueView;

namespace ado::pg {
namespace {

// Type oids of the server's built-in types.
enum : unsigned int {
  kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26, kFloat4 = 700, kFloat8 = 701,
  kBpchar = 1042, kVarchar = 1043, kNumeric = 1700, kName = 19,
};

// An embedded quote is doubled, so a"b becomes "a""b"; the quoting also keeps the server from
// folding the name to lower case.
std::string QuoteName(std::string_view name) {
  std::string q = "\"";
  for (char c : name) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

// A value as a parameter text of the server; nullopt for NULL.
std::optional<std::string> ParameterText(const OwnedValue& v) {
  switch (v.type) {
    case CellType::Null:
      return std::nullopt;
    case CellType::Integer:
      return std::to_string(v.integer);
    case CellType::Real: {
      if (std::isnan(v.real)) return "NaN";
      if (std::isinf(v.real)) return v.real > 0 ? "Infinity" : "-Infinity";
      char text[32];  // the shortest text that reads back as the value, with a point in any locale
      return std::string(text, std::to_chars(text, text + sizeof text, v.real).ptr);
    }
    // Text and blob values both carry their content in `bytes`, which is sent as it stands.
    case CellType::Text:
    case CellType::Blob:
      break;
  }
  return v.bytes;
}

// The whole text as a decimal integer (the server writes a minus and digits), read where it lies.
bool ParseInteger(std::string_view text, std::int64_t& out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  std::int64_t v = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, v);
  // Requiring the parse to reach the end turns down "12.5", where it stops at the point. `out` is
  // set on success only.
  if (ec != std::errc() || ptr != end || begin == end) return false;
  out = v;
  return true;
}

}  // namespace

Column DescribeServerColumn(unsigned int typeOid, int typeModifier) {
  Column c;
  switch (typeOid) {
    case kBool:
      c.boolean = true;
      c.type = {ColumnKind::Integer};
      break;
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
      c.type = {ColumnKind::Integer};
      break;
    case kFloat4:
    case kFloat8:
      c.type = {ColumnKind::Real};
      break;
    // NUMERIC(10,2) comes with modifier 655366: less 4, the low 16 bits give scale 2 and the rest
    // precision 10. Without a modifier, or with a scale above 28, the column counts as Numeric,
    // and ServerValue then picks integer or double value by value.
    case kNumeric:
      // The modifier of NUMERIC(p,s) is ((p << 16) | s) + 4; -1 without precision and scale.
      if (typeModifier >= 4 && ((typeModifier - 4) & 0xFFFF) <= 28)
        c.type = {ColumnKind::Decimal, (typeModifier - 4) & 0xFFFF, (typeModifier - 4) >> 16};
      else
        c.type = {ColumnKind::Numeric};
      break;
    case kText:
    case kVarchar:
    case kBpchar:
    case kName:
      c.type = {ColumnKind::Text};
      break;
    // A type not listed above is still readable: ServerValue passes its text on unchanged.
    default:
      c.type = {ColumnKind::Untyped};
      break;
  }
  return c;
}

// Returns false for a statement that yields no columns, before any member is touched, so the rows
// of an earlier Open stay in place.
bool Recordset::Open(Session& session, std::string_view sql, bool readOnly) {
  Result result = session.ExecuteModuleSql(sql);
  const int count = PQnfields(result.get());
  if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || count == 0) return false;
  m_columns.clear();
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    Column c = DescribeServerColumn(PQftype(result.get(), i), PQfmod(result.get(), i));
    c.name = PQfname(result.get(), i);
    // libpq gives 0 for the table and the attribute of a computed column; WritePending uses both
    // to tell which fields can be updated.
    c.table = PQftable(result.get(), i);
    c.attribute = PQftablecol(result.get(), i);
    names.push_back(c.name);
    m_columns.push_back(std::move(c));
  }
  m_fields.Build(names);
  // Views handed out by Cell point into this result, so replacing it here ends those taken from
  // the earlier one.
  m_result = std::move(result);
  m_rowCount = static_cast<std::size_t>(PQntuples(m_result.get()));
  m_readOnly = readOnly;
  m_current = 0;
  // Pending changes belong to the current row and written cells are keyed by row and column
  // number, so neither may outlive the old result.
  m_pending.clear();
  m_written.clear();
  return true;
}

void Recordset::RequireRow() const {
  if (AtEnd())
    Raise(AdoError(adErrNoCurrentRecord), "There is no current row: the recordset stands at its end (EOF).");
}

void Recordset::MoveNext(Session* session) {
  RequireRow();
  // A pending change does not record its row, so it must be written before the position moves. If
  // the write raises, the recordset stays on the row with its changes still pending.
  if (!m_pending.empty()) WritePending(session);
  ++m_current;
}

void Recordset::MoveFirst(Session* session) {
  if (!m_pending.empty()) WritePending(session);
  if (RowCount() == 0) RequireRow();
  m_current = 0;
}

int Recordset::ColumnNamed(std::string_view utf8) const { return ado::detail::ColumnNamed(m_fields, utf8); }

int Recordset::ColumnOf(const _variant_t& index) const {
  return ado::detail::ColumnOf(m_fields, m_columns.size(), index);
}

// The cell as last known to be in the table, without pending changes; nullopt is NULL.
std::optional<std::string_view> Recordset::Cell(std::size_t row, int column) const {
  if (!m_written.empty()) {
    // Row and column make one key: with 5 columns, row 2, column 3 is 13. An entry without a value
    // means NULL was stored, which differs from having no entry.
    const auto it = m_written.find(row * m_columns.size() + static_cast<std::size_t>(column));
    if (it != m_written.end()) return it->second ? std::optional<std::string_view>(*it->second) : std::nullopt;
  }
  const int r = static_cast<int>(row);
  // NULL has to be asked for separately, because PQgetvalue gives an empty string for it as well.
  if (PQgetisnull(m_result.get(), r, column)) return std::nullopt;
  return std::string_view(PQgetvalue(m_result.get(), r, column),
                          static_cast<std::size_t>(PQgetlength(m_result.get(), r, column)));
}

// Types a server text by its column's kind. A text result refers to the caller's bytes rather than
// owning them, so those must outlive the view.
ValueView ServerValue(std::optional<std::string_view> text, const Column& c) {
  ValueView v;
  if (!text) return v;
  switch (c.type.kind) {
    case ColumnKind::Integer:
      if (c.boolean) {
        v.type = CellType::Integer;
        v.integer = *text == "t" ? 1 : 0;
        return v;
      }
      if (ParseInteger(*text, v.integer)) {
        v.type = CellType::Integer;
        return v;
      }
      // An integer column's text that does not parse as 64-bit is handed on as text.
      break;
    case ColumnKind::Real:
      v.type = CellType::Real;
      v.real = com::TextToDouble(*text);
      return v;
    case ColumnKind::Numeric:
      // A number without a declared scale: an integer when it is one, else a double, as the
      // embedded book stores it.
      if (ParseInteger(*text, v.integer)) {
        v.type = CellType::Integer;
      } else {
        v.type = CellType::Real;
        v.real = com::TextToDouble(*text);
      }
      return v;
    // A decimal stays text, so no digit is lost by going through a double.
    case ColumnKind::Decimal:
    case ColumnKind::Text:
    case ColumnKind::Untyped:
      break;
  }
  v.type = CellType::Text;
  v.bytes = *text;
  return v;
}

ado::detail::ValueView Recordset::Current(int column) const {
  RequireRow();
  // A field that was Put reads back its new value before anything is sent to the server.
  for (const FieldChange& change : m_pending)
    if (change.column == column) return change.value.View();
  return View(Cell(m_current, column), column);
}

_variant_t Recordset::Read(int column) const {
  const ado::detail::ValueView value = Current(column);
  const Column& c = m_columns[static_cast<std::size_t>(column)];
  return ado::detail::ReadField(value, c.type, c.name);
}

bool Recordset::ReadText(int column, std::string& gbk) const {
  const ado::detail::ColumnType& type = m_columns[static_cast<std::size_t>(column)].type;
  // The shortcut skips both overlays, so it is taken only while both are empty; otherwise Current
  // has to choose the value.
  if (m_pending.empty() && m_written.empty() && (type.kind == ColumnKind::Text || type.kind == ColumnKind::Untyped)) {
    // A text field of a row as the server sent it, the usual read of a list: its bytes converted
    // where they lie (ServerValue would only wrap them as a text).
    RequireRow();
    const int row = static_cast<int>(m_current);
    if (PQgetisnull(m_result.get(), row, column)) return false;
    ado::detail::ReadTextBytes(std::string_view(PQgetvalue(m_result.get(), row, column),
                                                static_cast<std::size_t>(PQgetlength(m_result.get(), row, column))),
                               gbk);
    return true;
  }
  return ado::detail::ReadFieldText(Current(column), type, gbk);
}

bool Recordset::ReadInt(int column, int& value) const {
  return ado::detail::ReadFieldInt(Current(column), m_columns[static_cast<std::size_t>(column)].type, value);
}

void Recordset::Put(int column, const _variant_t& value) {
  RequireRow();
  if (m_readOnly)
    Raise(AdoError(adErrFeatureNotAvailable), "The recordset was opened read-only and does not support updating.");
  const Column& c = m_columns[static_cast<std::size_t>(column)];
  // The conversion comes before the pending list is touched, so a value it refuses leaves earlier
  // changes as they were.
  OwnedValue stored = ado::detail::ValueToStore(value, c.type, c.name);
  // Each column has one pending entry, and a second Put replaces its value.
  for (FieldChange& change : m_pending)
    if (change.column == column) {
      change.value = std::move(stored);
      return;
    }
  m_pending.push_back(FieldChange{column, std::move(stored)});
}

// Writes the current row's changes in one UPDATE. With `name` changed and key `id` it is: UPDATE
// "s"."t" SET "name" = $1 WHERE "id" = $2 AND "name" IS NOT DISTINCT FROM $3 RETURNING "name".
// Whatever raises on the way, the changes stay pending, since they are cleared last.
void Recordset::WritePending(Session* session) {
  RequireRow();
  if (m_readOnly)
    Raise(AdoError(adErrFeatureNotAvailable), "The recordset was opened read-only and does not support updating.");
  if (m_pending.empty()) return;
  if (!session || !session->IsOpen())
    Raise(AdoError(adErrInvalidConnection), "The connection of the recordset is closed; the changes cannot be written.");
  const Column& first = m_columns[static_cast<std::size_t>(m_pending.front().column)];
  for (const FieldChange& change : m_pending) {
    const Column& c = m_columns[static_cast<std::size_t>(change.column)];
    // Attribute 0 is a computed field and negative numbers are the server's system columns;
    // neither can be set.
    if (c.table == 0 || c.attribute <= 0)
      Raise(E_FAIL, "Field \"" + c.name + "\" is no column of a table and cannot be updated.");
    if (c.table != first.table)
      Raise(E_FAIL, "The changed fields come from more than one table; a row is updated in one table only.");
  }
  const TableInfo& table = session->Table(first.table);
  if (table.keyColumns.empty())
    Raise(E_FAIL, "The row cannot be identified for updating: table \"" + table.name + "\" has no primary key.");
  // Every column of the primary key needs a field in the query, since part of a key could match
  // several rows.
  std::vector<int> keys;
  for (int attribute : table.keyColumns) {
    int found = -1;
    for (std::size_t i = 0; i < m_columns.size() && found < 0; ++i)
      if (m_columns[i].table == first.table && m_columns[i].attribute == attribute) found = static_cast<int>(i);
    if (found < 0)
      Raise(E_FAIL, "The row cannot be identified for updating: the key column \"" + table.columnNames.at(attribute) +
                        "\" of table \"" + table.name + "\" is not among the fields of the query.");
    keys.push_back(found);
  }

  auto nameOf = [&](int column) {
    return QuoteName(table.columnNames.at(m_columns[static_cast<std::size_t>(column)].attribute));
  };
  std::vector<std::optional<std::string>> parameters;
  std::string sql = "UPDATE " + QuoteName(table.schema) + "." + QuoteName(table.name) + " SET ";
  std::string returning;
  for (std::size_t i = 0; i < m_pending.size(); ++i) {
    parameters.push_back(ParameterText(m_pending[i].value));
    // The value was pushed just before, so the list's size is its parameter number, counted from
    // 1.
    sql += (i ? ", " : "") + nameOf(m_pending[i].column) + " = $" + std::to_string(parameters.size());
    returning += (i ? ", " : "") + nameOf(m_pending[i].column);
  }
  sql += " WHERE ";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Taken from Cell, not Current: when the key itself is being changed, the row must be found by
    // its old value.
    const auto key = Cell(m_current, keys[i]);
    parameters.push_back(key ? std::optional<std::string>(*key) : std::nullopt);
    sql += (i ? " AND " : "") + nameOf(keys[i]) + " = $" + std::to_string(parameters.size());
  }
  // The optimistic check: the changed fields still hold what was read.
  for (const FieldChange& change : m_pending) {
    const auto read = Cell(m_current, change.column);
    parameters.push_back(read ? std::optional<std::string>(*read) : std::nullopt);
    // Unlike "=", this comparison holds when both sides are NULL, so a field read as NULL can be
    // updated.
    sql += " AND " + nameOf(change.column) + " IS NOT DISTINCT FROM $" + std::to_string(parameters.size());
  }
  // The returned columns follow the order of m_pending, which lets the loop below match them by
  // index.
  sql += " RETURNING " + returning;

  Result result = session->Execute(sql, parameters);
  if (PQntuples(result.get()) == 0)
    Raise(DB_E_CONCURRENCYVIOLATION,
          "The row cannot be updated: it was changed by another user since it was read, or deleted (table \"" +
              table.name + "\").");
  // The row takes what the table now holds, in every field that shows a changed column.
  for (std::size_t i = 0; i < m_pending.size(); ++i) {
    const Column& changed = m_columns[static_cast<std::size_t>(m_pending[i].column)];
    // The stored value can differ from the one sent, for example through a trigger. Keeping it
    // also lets a second update of the same row pass the check above, which compares with what
    // Cell gives.
    std::optional<std::string> stored;
    if (!PQgetisnull(result.get(), 0, static_cast<int>(i))) stored = PQgetvalue(result.get(), 0, static_cast<int>(i));
    for (std::size_t c = 0; c < m_columns.size(); ++c)
      if (m_columns[c].table == changed.table && m_columns[c].attribute == changed.attribute)
        m_written[m_current * m_columns.size() + c] = stored;
  }
  m_pending.clear();
}

}  // namespace ado::pg
