#include "platform/ado/field_value.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/ado/provider_error.h"
#include "platform/com/text_errors.h"
#include "platform/win32/codepage.h"

namespace ado::detail {
namespace {

[[noreturn]] void RaiseNoNumber(std::string_view text, const std::string& field) {
  Raise(DISP_E_TYPEMISMATCH,
        "The text \"" + std::string(text) + "\" is no number; field \"" + field + "\" holds numbers.");
}

[[noreturn]] void RaiseOverflow(const std::string& field) {
  Raise(DISP_E_OVERFLOW, "The value does not fit field \"" + field + "\".");
}

com::Magnitude Pow10(int n) {
  com::Magnitude p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// A double keeps every number of at most 15 digits at the column's scale exactly: it reads back
// with the same digits there.
constexpr int kDoubleDigits = 15;

// Refuses a value (at the column's scale) that a book cannot keep exactly, alike on both books:
// 10^precision at the scale or more, the server's NUMERIC(p,s) rule; and, for a value with a
// fraction, more digits at the scale than a double keeps, which is how the embedded book stores
// such a value (an integral one it stores as an integer, exactly).
void RequireKept(const DECIMAL& d, const ColumnType& type, const std::string& field) {
  const com::Magnitude m = com::MagnitudeOf(d);
  const bool fraction = m % Pow10(d.scale) != 0;
  const bool tooLarge = type.precision > 0 && type.precision <= 38 && m >= Pow10(type.precision);
  if (!tooLarge && !(fraction && m >= Pow10(kDoubleDigits))) return;
  const std::string why =
      tooLarge ? "it keeps " + std::to_string(type.precision - type.scale) + " digits before the point"
               : "it keeps a value with a fraction to " + std::to_string(kDoubleDigits) + " digits in all";
  Raise(DISP_E_OVERFLOW,
        "The value " + com::DecimalToScaledText(d) + " does not fit field \"" + field + "\": " + why + ".");
}

// Multiplies the value up so that it carries the scale: 12 at scale 2 becomes the magnitude 1200
// with scale 2, that is 12.00.
DECIMAL ScaledInteger(std::int64_t v, int scale, const std::string& field) {
  const bool negative = v < 0;
  // Negating the smallest 64-bit integer would overflow. Adding 1 before the negation and 1 again
  // after the cast gives its magnitude without leaving the range.
  com::Magnitude m = negative ? static_cast<com::Magnitude>(-(v + 1)) + 1 : static_cast<com::Magnitude>(v);
  for (int i = 0; i < scale; ++i) {
    m *= 10;
    // Checked after each step, so the product never passes ten times the limit before the overflow
    // is raised.
    if (m > com::kMaxMagnitude) RaiseOverflow(field);
  }
  DECIMAL d;
  com::MakeDecimal(m, scale, negative, d);
  return d;
}

DECIMAL ParseDecimal(std::string_view text, const std::string& field) {
  DECIMAL d;
  if (!com::DecimalFromText(text, d)) RaiseNoNumber(text, field);
  return d;
}

// A number text brought straight to the field's scale, rounded once.
DECIMAL ParseDecimalAt(std::string_view text, int scale, const std::string& field) {
  DECIMAL d;
  if (com::DecimalFromText(text, scale, d)) return d;
  ParseDecimal(text, field);  // no number at all: the type mismatch
  // Reached when the text does parse as a number, so what failed was bringing it to this scale.
  RaiseOverflow(field);
}

// Any variant as a decimal number at the field's scale; a text must be a number.
DECIMAL AsDecimalAt(const _variant_t& value, int scale, const std::string& field) {
  if (value.vt == VT_BSTR) return ParseDecimalAt(value.TextValue().Utf8(), scale, field);
  DECIMAL d = static_cast<DECIMAL>(value);
  if (!com::RescaleDecimal(d, scale)) RaiseOverflow(field);
  return d;
}

std::int64_t AsInteger(const _variant_t& value, const std::string& field) {
  switch (value.vt) {
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_BOOL:
      return value.IntValue();
    default:
      break;
  }
  // Doubles, decimals and texts go through a decimal at scale 0, so a fraction is rounded away
  // before the range check.
  const DECIMAL d = AsDecimalAt(value, 0, field);
  const com::Magnitude m = com::MagnitudeOf(d);
  const auto limit = static_cast<com::Magnitude>(std::numeric_limits<std::int64_t>::max());
  // The negative range reaches one further than the positive: a magnitude of 2^63 is accepted with
  // a sign and refused without one.
  if (d.sign ? m > limit + 1 : m > limit) RaiseOverflow(field);
  // Taking 1 off before the cast and again after the negation reaches -2^63, whose magnitude would
  // not fit the signed type.
  return d.sign ? static_cast<std::int64_t>(-static_cast<std::int64_t>(m - 1) - 1) : static_cast<std::int64_t>(m);
}

OwnedValue Text(std::string bytes) {
  OwnedValue v;
  v.type = CellType::Text;
  v.bytes = std::move(bytes);
  return v;
}
OwnedValue Integer(std::int64_t i) {
  OwnedValue v;
  v.type = CellType::Integer;
  v.integer = i;
  return v;
}
OwnedValue Real(double d) {
  OwnedValue v;
  v.type = CellType::Real;
  v.real = d;
  return v;
}

// A kept decimal as the value to store: an integral one that fits 64 bits as an integer, which
// both books keep exactly (the embedded book would turn its text into a double first); any other
// as its text at the scale.
OwnedValue DecimalToStore(const DECIMAL& d) {
  const com::Magnitude whole = com::MagnitudeOf(d) / Pow10(d.scale);
  const auto limit = static_cast<com::Magnitude>(std::numeric_limits<std::int64_t>::max());
  if (com::MagnitudeOf(d) % Pow10(d.scale) != 0 || whole > limit) return Text(com::DecimalToScaledText(d));
  const auto value = static_cast<std::int64_t>(whole);
  return Integer(d.sign ? -value : value);
}

// The server's NUMERIC has no negative zero: a stored value that rounds to zero reads without
// its sign on both books.
DECIMAL WithoutNegativeZero(DECIMAL d) {
  if (com::MagnitudeOf(d) == 0) d.sign = 0;
  return d;
}

}  // namespace

bool DecimalFromStoredDouble(double value, int scale, DECIMAL& out) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  // The table ends at 10^15; a scale outside it goes to DecimalFromDouble, as do NaN and large
  // values, which fail the comparison with 2^50.
  if (scale >= 0 && scale <= 15) {
    // Below 2^50 the product is off the exact value * 10^scale by at most 1/16; within 1/4 of an
    // integer, the exact value is then nearer than 1/2 to it, so every rounding gives it.
    const double x = value * kPow10[scale];
    if (std::fabs(x) < 0x1p50) {
      const double r = std::nearbyint(x);
      // 19.99 at scale 2 gives a product next to 1999 and takes this path. 0.125 gives 12.5, which
      // is 0.5 from the nearest integer, so the tie is left to DecimalFromDouble.
      if (std::fabs(x - r) <= 0.25)
        return com::MakeDecimal(static_cast<std::uint64_t>(std::fabs(r)), scale, std::signbit(value), out);
    }
  }
  return com::DecimalFromDouble(value, scale, out);
}

_variant_t ReadField(const ValueView& value, const ColumnType& type, const std::string& field) {
  const bool decimal = type.kind == ColumnKind::Decimal;
  switch (value.type) {
    case CellType::Null:
      return _variant_t::Null();
    case CellType::Integer:
      if (decimal) return ScaledInteger(value.integer, type.scale, field);
      if (value.integer >= std::numeric_limits<std::int32_t>::min() &&
          value.integer <= std::numeric_limits<std::int32_t>::max())
        return _variant_t(static_cast<int>(value.integer));
      return _variant_t(static_cast<long long>(value.integer));
    case CellType::Real:
      if (decimal) {
        DECIMAL d;
        if (!DecimalFromStoredDouble(value.real, type.scale, d)) RaiseOverflow(field);
        return WithoutNegativeZero(d);
      }
      return _variant_t(value.real);
    case CellType::Text:
      if (decimal) return WithoutNegativeZero(ParseDecimalAt(value.bytes, type.scale, field));
      return _variant_t(_bstr_t::FromUtf8(std::string(value.bytes)));
    case CellType::Blob:
      break;
  }
  Raise(DISP_E_TYPEMISMATCH, "Field \"" + field + "\" holds binary data, which cannot be read as a value.");
}

OwnedValue ValueToStore(const _variant_t& value, const ColumnType& type, const std::string& field) {
  if (value.vt == VT_NULL || value.vt == VT_EMPTY) return {};
  switch (type.kind) {
    case ColumnKind::Decimal: {
      const DECIMAL d = AsDecimalAt(value, type.scale, field);
      RequireKept(d, type, field);
      return DecimalToStore(d);
    }
    case ColumnKind::Integer:
      return Integer(AsInteger(value, field));
    case ColumnKind::Real:
      if (value.vt == VT_BSTR) {
        const std::string& text = value.TextValue().Utf8();
        if (!com::IsNumberText(text)) RaiseNoNumber(text, field);
        return Real(com::TextToDouble(text));
      }
      return Real(static_cast<double>(value));
    case ColumnKind::Text:
      return Text(static_cast<_bstr_t>(value).Utf8());
    case ColumnKind::Numeric:
    case ColumnKind::Untyped:
      break;
  }
  switch (value.vt) {
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_BOOL:
      return Integer(value.IntValue());
    case VT_R8:
      return Real(value.DoubleValue());
    case VT_DECIMAL:
      return Text(com::DecimalToScaledText(value.DecimalValue()));
    default:
      return Text(static_cast<_bstr_t>(value).Utf8());
  }
}

}  // namespace ado::detail
