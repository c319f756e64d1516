#include "dialogs/stock_limit_text.h"

#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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

// The "C" locale, so that the point is the decimal point whatever locale the host set.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

}  // namespace

CString CleanLimitText(const CString& text) {
  CString cleaned = text;
  cleaned.Trim();
  cleaned.Remove(',');
  return cleaned;
}

double ReadLimitNumber(const CString& text) {
  const size_t length = LeadingNumberLength(text.GetString(), static_cast<size_t>(text.GetLength()));
  if (length == 0) return 0;
  // The prefix has the plain decimal form, which strtod reads as the nearest double, giving
  // infinity beyond the range and zero (or a subnormal) below it.
  const std::string number(text.GetString(), length);
  return strtod_l(number.c_str(), nullptr, CLocale());
}
