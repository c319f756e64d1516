#include "utilities/decimal_text.h"

#include <algorithm>
#include <string>

namespace {

// The magnitude in decimal without leading zeros ("0" for zero), written backwards from `end`;
// gives the first digit. The same digits as dividing by 10000 and joining the "%4d" groups.
char* WriteDigits(const DECIMAL& number, char* end) {
  com::Magnitude magnitude = com::MagnitudeOf(number);
  char* p = end;
  while (magnitude > 0xFFFFFFFFFFFFFFFFu) {
    const com::Magnitude quotient = magnitude / 10000000000000000000u;  // 10^19
    std::uint64_t low = static_cast<std::uint64_t>(magnitude - quotient * 10000000000000000000u);
    for (int i = 0; i < 19; ++i, low /= 10) *--p = static_cast<char>('0' + low % 10);
    magnitude = quotient;
  }
  std::uint64_t rest = static_cast<std::uint64_t>(magnitude);
  do {
    *--p = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest);
  return p;
}

}  // namespace

CString DecimalToText(const DECIMAL& number, short decimals, bool trimZeros, bool thousands) {
  // 1. Digits, 2. leading zeros so that a fraction has a digit before the point.
  char digits[40];
  char* const digitsEnd = digits + sizeof digits;
  const char* first = WriteDigits(number, digitsEnd);
  const size_t digitCount = static_cast<size_t>(digitsEnd - first);
  const size_t scale = number.scale;
  const size_t padded = std::max(digitCount, scale + 1);
  const size_t whole = padded - scale;  // digits before the point

  std::string text;
  text.reserve(padded + padded / 3 + 4 + (decimals > 0 ? static_cast<size_t>(decimals) : 0));
  if (number.sign != 0) text += '-';  // 7. the sign, put in front at once
  const size_t signLength = text.size();
  // The padded digit string is `padded - digitCount` zeros, then the digits.
  auto digitAt = [&](size_t i) { return i < padded - digitCount ? '0' : first[i - (padded - digitCount)]; };
  // 4. Before the point, with a comma wherever at least one and a multiple of three digits follow.
  for (size_t i = 0; i < whole; ++i) {
    if (thousands && i > 0 && (whole - i) % 3 == 0) text += ',';
    text += digitAt(i);
  }
  // 3. The point and the scale's digits.
  if (scale != 0) {
    text += '.';
    for (size_t i = whole; i < padded; ++i) text += digitAt(i);
  }

  // 5. Fixed decimals.
  if (decimals >= 0) {
    const size_t wanted = static_cast<size_t>(decimals);
    if (wanted > scale) {
      if (scale == 0) text += '.';
      text.append(wanted - scale, '0');
    } else if (wanted < scale) {
      text.resize(text.size() - (scale - wanted));
      if (wanted == 0) text.pop_back();  // the point
    }
  }

  // 6. Trimming.
  if (trimZeros && text.find('.', signLength) != std::string::npos) {
    while (text.size() > signLength && text.back() == '0') text.pop_back();
    if (text.size() > signLength && text.back() == '.') text.pop_back();
  }
  return CString(std::move(text));
}

namespace {
CString DecimalTextOf(const _variant_t& value, short decimals, bool trimZeros, bool thousands) {
  if (value.vt == VT_NULL) return CString();
  return DecimalToText(static_cast<DECIMAL>(value), decimals, trimZeros, thousands);
}
}  // namespace

CString GetFieldDecimalText(_RecordsetPtr& set, const CString& field, short decimals, bool trimZeros, bool thousands) {
  // An ASCII name takes no variant.
  return DecimalTextOf(set->GetCollect(field.GetString()), decimals, trimZeros, thousands);
}

CString GetFieldDecimalTextAt(_RecordsetPtr& set, long ordinal, short decimals, bool trimZeros, bool thousands) {
  return DecimalTextOf(set->GetCollect(ordinal), decimals, trimZeros, thousands);
}
