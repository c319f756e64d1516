// What a column's declared type means to the data layer: the kind of value a field is converted
// to on reading and writing, and the scale of a DECIMAL(p,s) or NUMERIC(p,s) column.
#pragma once

#include <string_view>

namespace ado::detail {

enum class ColumnKind : unsigned char {
  Decimal,  // DECIMAL(p,s), NUMERIC(p,s), DECIMAL(p): read as VT_DECIMAL with the scale
  Integer,  // the engine's INTEGER affinity ("INT" in the name)
  Real,     // REAL affinity ("REAL", "FLOA", "DOUB")
  Text,     // TEXT affinity ("CHAR", "CLOB", "TEXT")
  Numeric,  // NUMERIC affinity without a scale ("NUMERIC", "DECIMAL", "DATE", ...)
  Untyped,  // BLOB affinity: no declared type, "BLOB", or an expression column
};

struct ColumnType {
  ColumnKind kind = ColumnKind::Untyped;
  int scale = 0;      // digits after the point, for Decimal
  int precision = 0;  // digits in all, for Decimal
};

// The digits after the point to which a number put into the column is rounded: the scale of a
// Decimal column, 0 for an Integer one; -1 for any other (none).
inline int RoundingScale(const ColumnType& type) {
  return type.kind == ColumnKind::Decimal ? type.scale : type.kind == ColumnKind::Integer ? 0 : -1;
}

// Classifies a declared type by the engine's affinity rules; nullptr (an expression) is Untyped.
// A scale above 28, the decimal's limit, is not taken: the column is then plain Numeric.
// DECIMAL(p) has scale 0.
ColumnType ClassifyDeclaredType(const char* declaredType);

}  // namespace ado::detail
