/*
 * Turns the typed value held in a variant into the number, decimal or text the caller asks for,
 * choosing the path by vt. The integer conversions pass through ToInt64, which hands whatever is
 * not stored as an integer to operator double; operator bool ends there too, except for the few
 * words it knows. Decimal and text conversions read the stored value directly. A null or the
 * missing marker falls to a default branch, so it raises DISP_E_TYPEMISMATCH instead of passing
 * for zero.
 */
#include "platform/com/variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/com/com_error.h"

namespace {

// Rounds half to even, as the platform's variant conversions do.
double RoundEven(double v) { return std::nearbyint(v); }

std::int64_t FromDouble(double v) {
  const double r = RoundEven(v);
  // The negated test also catches NaN, for which both comparisons are false. The upper bound is
  // 2^63 itself and is excluded, since casting a value outside the range of int64 is undefined.
  if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18)) _com_issue_error(DISP_E_OVERFLOW);
  return static_cast<std::int64_t>(r);
}

}  // namespace

_variant_t::_variant_t(long v) : vt(VT_I4), m_int(v) {
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    _com_issue_error(DISP_E_OVERFLOW);
}

const _variant_t& _variant_t::Missing() {
  static const _variant_t missing = [] {
    _variant_t v;
    v.vt = VT_ERROR;
    return v;
  }();
  return missing;
}

const _variant_t& vtMissing = _variant_t::Missing();

// Stored integers come back exactly, without passing through a double and its 53 bits of
// precision; the text "2.5" gives 2 and "3.5" gives 4.
std::int64_t _variant_t::ToInt64() const {
  switch (vt) {
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_BOOL:
      return m_int;
    default:  // through the double value, rounded half to even
      return FromDouble(static_cast<double>(*this));
  }
}

template <class T>
static T Narrow(std::int64_t v) {
  if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) _com_issue_error(DISP_E_OVERFLOW);
  return static_cast<T>(v);
}

_variant_t::operator short() const { return Narrow<short>(ToInt64()); }
_variant_t::operator int() const { return Narrow<std::int32_t>(ToInt64()); }
_variant_t::operator long() const { return Narrow<std::int32_t>(ToInt64()); }

_variant_t::operator double() const {
  switch (vt) {
    case VT_EMPTY:
      return 0;
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_BOOL:
      return static_cast<double>(m_int);
    case VT_R8:
      return m_double;
    case VT_DECIMAL:
      return com::DecimalToDouble(m_decimal);
    case VT_BSTR:
      // TextToDouble gives 0 for text such as "abc", so the form is checked first.
      if (!com::IsNumberText(m_text.Utf8())) _com_issue_error(DISP_E_TYPEMISMATCH);
      return com::TextToDouble(m_text.Utf8());
    default:
      _com_issue_error(DISP_E_TYPEMISMATCH);
  }
}

_variant_t::operator bool() const {
  if (vt == VT_BSTR) {
    const std::string& t = m_text.Utf8();
    // Just these spellings count as words; other text must be a number, so "2" is true and "TRUE"
    // raises a type mismatch.
    if (t == "True" || t == "true") return true;
    if (t == "False" || t == "false") return false;
  }
  return static_cast<double>(*this) != 0;
}

_variant_t::operator DECIMAL() const {
  DECIMAL d{};
  switch (vt) {
    case VT_EMPTY:
      return d;
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_BOOL: {
      const bool negative = m_int < 0;
      // Adding 1 before negating keeps the lowest int64 from overflowing: -9223372036854775808
      // becomes 9223372036854775807, and the last 1 is added in 128 bits.
      const auto magnitude =
          negative ? static_cast<com::Magnitude>(-(m_int + 1)) + 1 : static_cast<com::Magnitude>(m_int);
      com::MakeDecimal(magnitude, 0, negative, d);
      return d;
    }
    case VT_R8: {
      // Fifteen significant digits, as the platform's double-to-decimal conversion keeps, written
      // with a point whatever the process locale.
      char text[64];
      const auto written = std::to_chars(text, text + sizeof text, m_double, std::chars_format::general, 15);
      // A double of 0.30000000000000004 comes out as 0.3; one beyond 96 bits, such as 1e30, ends
      // in DISP_E_OVERFLOW.
      if (!std::isfinite(m_double) || written.ec != std::errc() ||
          !com::DecimalFromText(std::string_view(text, written.ptr), d))
        _com_issue_error(DISP_E_OVERFLOW);
      return d;
    }
    case VT_DECIMAL:
      return m_decimal;
    case VT_BSTR:
      if (!com::DecimalFromText(m_text.Utf8(), d)) _com_issue_error(DISP_E_TYPEMISMATCH);
      return d;
    default:
      _com_issue_error(DISP_E_TYPEMISMATCH);
  }
}

_variant_t::operator _bstr_t() && {
  if (vt == VT_BSTR) return std::move(m_text);
  return static_cast<const _variant_t&>(*this);
}

_variant_t::operator _bstr_t() const& {
  switch (vt) {
    case VT_EMPTY:
      return {};
    case VT_I2:
    case VT_I4:
    case VT_I8:
      return _bstr_t::FromUtf8(std::to_string(m_int));
    case VT_BOOL:
      return _bstr_t::FromUtf8(m_int ? "True" : "False");
    case VT_R8: {
      char text[64];
      std::snprintf(text, sizeof text, "%.15g", m_double);
      return _bstr_t::FromUtf8(text);
    }
    case VT_DECIMAL:
      return _bstr_t::FromUtf8(com::DecimalToPlainText(m_decimal));
    case VT_BSTR:
      return m_text;
    default:
      _com_issue_error(DISP_E_TYPEMISMATCH);
  }
}
