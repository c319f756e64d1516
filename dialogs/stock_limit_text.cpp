#include "dialogs/stock_limit_text.h"

#include <locale.h>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// White space as CString::Trim and the book's number conversion take it.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Length of the leading decimal number of `s`, 0 when there is none.
size_t LeadingNumberLength(const char* s, size_t size) {
  size_t i = 0;
  if (i < size && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < size && IsDigit(s[i])) ++i, ++digits;
  if (i < size && s[i] == '.') {
    ++i;
    while (i < size && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  // An exponent counts only when it has digits: "1e" and "1e+" are the number 1.
  if (i < size && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < size && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < size && IsDigit(s[j])) {
      while (j < size && IsDigit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}

// The leading number of `text` after its leading white space; empty when there is none.
std::string_view LeadingNumber(const CString& text) {
  const char* s = text.GetString();
  size_t size = static_cast<size_t>(text.GetLength());
  while (size > 0 && IsSpace(*s)) ++s, --size;
  return std::string_view(s, LeadingNumberLength(s, size));
}

// The "C" locale, so that the point is the decimal point whatever locale the host set.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// The number of a leading number text; 0 for the empty text.
double NumberOf(std::string_view number) {
  if (number.empty()) return 0;
  // The plain decimal form, which strtod reads as the nearest double, giving infinity beyond the
  // range and zero (or a subnormal) below it.
  return strtod_l(std::string(number).c_str(), nullptr, CLocale());
}

// a > b for two decimals; false when they cannot be brought to one scale.
bool DecimalGreater(DECIMAL a, DECIMAL b, bool& compared) {
  const int scale = a.scale > b.scale ? a.scale : b.scale;
  compared = com::RescaleDecimal(a, scale) && com::RescaleDecimal(b, scale);
  if (!compared) return false;
  const com::Magnitude ma = com::MagnitudeOf(a), mb = com::MagnitudeOf(b);
  const bool aNegative = a.sign && ma != 0, bNegative = b.sign && mb != 0;
  if (aNegative != bNegative) return bNegative;
  return aNegative ? ma < mb : ma > mb;
}

}  // namespace

CString CleanLimitText(const CString& text) {
  CString cleaned = text;
  cleaned.Trim();
  cleaned.Remove(',');
  return cleaned;
}

double ReadLimitNumber(const CString& text) { return NumberOf(LeadingNumber(text)); }

LimitNumber::LimitNumber(const CString& cleaned, int scale) {
  const std::string_view number = LeadingNumber(cleaned);
  m_dValue = NumberOf(number);
  if (number.empty()) m_bDecimal = com::MakeDecimal(0, scale < 0 ? 0 : scale, false, m_decimal);
  else
    m_bDecimal = scale < 0 ? com::DecimalFromText(number, m_decimal) : com::DecimalFromText(number, scale, m_decimal);
}

bool LimitNumber::IsZero() const { return m_bDecimal ? com::MagnitudeOf(m_decimal) == 0 : m_dValue == 0; }

bool LimitNumber::IsGreaterThan(const LimitNumber& other) const {
  bool compared = false;
  if (m_bDecimal && other.m_bDecimal) {
    const bool greater = DecimalGreater(m_decimal, other.m_decimal, compared);
    if (compared) return greater;
  }
  return AsDouble() > other.AsDouble();
}

double LimitNumber::AsDouble() const { return m_bDecimal ? com::DecimalToDouble(m_decimal) : m_dValue; }
