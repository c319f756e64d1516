// Conversions of field values by the column's declared type: stored value -> variant for
// GetCollect, variant -> value to store for PutCollect. Both raise _com_error.
#pragma once

#include <limits>
#include <string>

#include "platform/ado/column_type.h"
#include "platform/ado/row_store.h"
#include "platform/com/text_errors.h"
#include "platform/com/variant.h"
#include "platform/win32/codepage.h"

namespace ado::detail {

// The variant of a stored value. A decimal column gives VT_DECIMAL with its scale from any
// storage class: an integer is scaled, a double rounded to the scale, a text parsed and rounded
// (half away from zero), and a value rounded to zero has no sign; a text that is no number raises
// DISP_E_TYPEMISMATCH, a value beyond 96 bits DISP_E_OVERFLOW. `field` names the field in
// descriptions.
_variant_t ReadField(const ValueView& value, const ColumnType& type, const std::string& field);

// The text of a stored text in a field that is no decimal, as code page 936 bytes: what the
// variant ReadField gives would narrow to, converted straight from the stored bytes (lossily,
// as every read). False, with `gbk` untouched, for any other value; ReadField reads those.
// Both in line: loops over many rows read their fields here.
inline bool IsPlainText(CellType cell, const ColumnType& type) {
  return cell == CellType::Text && type.kind != ColumnKind::Decimal;
}
inline void ReadTextBytes(std::string_view utf8, std::string& gbk) {
  DWORD error = 0;
  if (!win32::Utf8ToGbkLossy(utf8, gbk, error)) com::IssueTextError(error);
}
inline bool ReadFieldText(const ValueView& value, const ColumnType& type, std::string& gbk) {
  if (!IsPlainText(value.type, type)) return false;
  ReadTextBytes(value.bytes, gbk);
  return true;
}
// Likewise a stored integer that fits in an int, in a field that is no decimal: the value the
// variant ReadField gives converts to.
inline bool ReadFieldInt(const ValueView& value, const ColumnType& type, int& out) {
  if (value.type != CellType::Integer || type.kind == ColumnKind::Decimal ||
      value.integer < std::numeric_limits<int>::min() || value.integer > std::numeric_limits<int>::max())
    return false;
  out = static_cast<int>(value.integer);
  return true;
}

// The value to store for a variant put into a field of that type. Decimal and integer fields
// take numbers (a text must be one, else DISP_E_TYPEMISMATCH). A decimal is rounded to the
// column's scale and must be one that both books keep exactly, else DISP_E_OVERFLOW: below
// 10^precision at the scale, and with a fraction at most 15 digits at the scale (the embedded
// book keeps such a value as a double). It is written as an integer when it is one, else as its
// text at the scale. Text fields take the text form of any value; other fields the value as it is.
OwnedValue ValueToStore(const _variant_t& value, const ColumnType& type, const std::string& field);

// com::DecimalFromDouble with a quick path for the common case (a product value * 10^scale
// close to an integer, where the rounding cannot differ); the same result in every case.
bool DecimalFromStoredDouble(double value, int scale, DECIMAL& out);

}  // namespace ado::detail
