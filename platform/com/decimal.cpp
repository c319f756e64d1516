#include "platform/com/decimal.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace com {
namespace {

Magnitude Pow10(int n) {
  Magnitude p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

std::string Digits(Magnitude m) {
  if (m == 0) return "0";
  std::string s;
  while (m) {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  }
  return s;
}

std::string WithPoint(const DECIMAL& d, bool trimFraction) {
  std::string digits = Digits(MagnitudeOf(d));
  const size_t scale = d.scale;
  if (digits.size() <= scale) digits = std::string(scale + 1 - digits.size(), '0') + digits;
  // Built by appending: GCC 12 warns falsely (-Wrestrict) on inserts into a string at -O3.
  std::string text;
  if (d.sign && (MagnitudeOf(d) != 0 || !trimFraction)) text.push_back('-');
  if (!scale) return text + digits;
  text.append(digits, 0, digits.size() - scale);
  text.push_back('.');
  text.append(digits, digits.size() - scale, scale);
  if (trimFraction) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

}  // namespace

bool MakeDecimal(Magnitude magnitude, int scale, bool negative, DECIMAL& out) {
  if (magnitude > kMaxMagnitude || scale < 0 || scale > DECIMAL_MAX_SCALE) return false;
  out = DECIMAL{};
  out.scale = static_cast<BYTE>(scale);
  out.sign = negative ? DECIMAL_NEG : 0;
  out.Hi32 = static_cast<ULONG>(magnitude >> 64);
  out.Lo64 = static_cast<std::uint64_t>(magnitude);
  return true;
}

namespace {

// A number text taken apart: value = digits * 10^-scale, digits without leading zeros.
struct ParsedNumber {
  bool negative = false;
  std::string digits;
  long long scale = 0;
};

// White space of the "C" locale, whatever locale the host set.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool ParseNumber(std::string_view text, ParsedNumber& p) {
  size_t i = 0, n = text.size();
  auto space = [&](size_t k) { return k < n && IsSpace(text[k]); };
  while (space(i)) ++i;
  if (i < n && (text[i] == '+' || text[i] == '-')) p.negative = text[i++] == '-';
  long long pointShift = 0;  // digits after the point
  bool anyDigit = false, seenPoint = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      anyDigit = true;
      if (seenPoint) ++pointShift;
      if (!p.digits.empty() || c != '0') p.digits.push_back(c);
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return false;
  long long exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    size_t k = i + 1;
    bool expNegative = false;
    if (k < n && (text[k] == '+' || text[k] == '-')) expNegative = text[k++] == '-';
    if (k >= n || !std::isdigit(static_cast<unsigned char>(text[k]))) return false;
    for (; k < n && std::isdigit(static_cast<unsigned char>(text[k])); ++k)
      if (exponent < 100000) exponent = exponent * 10 + (text[k] - '0');
    if (expNegative) exponent = -exponent;
    i = k;
  }
  while (space(i)) ++i;
  if (i != n) return false;
  p.scale = pointShift - exponent;
  return true;
}

// The first `keep` digits as a number, rounded once, half away from zero, on the digit after them
// (digits beyond that one cannot change a rounding that looks only at whether it is 5 or more).
Magnitude KeepRounded(const std::string& digits, long long keep) {
  if (keep < 0) return 0;  // every dropped digit stands below a dropped zero
  Magnitude m = 0;
  for (long long k = 0; k < keep; ++k) m = m * 10 + static_cast<Magnitude>(digits[static_cast<size_t>(k)] - '0');
  if (keep < static_cast<long long>(digits.size()) && digits[static_cast<size_t>(keep)] >= '5') ++m;
  return m;
}

// Brings a parsed number to a decimal: at `targetScale` when it is 0 to 28, otherwise at its own
// scale as far as 28 digits after the point and 96 bits allow. Digits are dropped in one step.
bool ToDecimal(const ParsedNumber& p, int targetScale, DECIMAL& out) {
  const long long size = static_cast<long long>(p.digits.size());
  long long scale = p.scale;
  long long drop = 0;  // digits to drop from the right; negative: zeros to append
  if (targetScale >= 0) {
    drop = scale - targetScale;
  } else {
    if (scale > DECIMAL_MAX_SCALE) drop = scale - DECIMAL_MAX_SCALE;
    if (scale < 0) drop = scale;
    if (size - drop > 29) drop = size - 29;
  }
  if (p.digits.empty()) {
    const long long zeroScale = targetScale >= 0 ? targetScale : std::clamp<long long>(scale, 0, DECIMAL_MAX_SCALE);
    return MakeDecimal(0, static_cast<int>(zeroScale), p.negative, out);
  }
  if (drop < 0) {  // zeros to append: the integer part grows
    if (size - drop > 29) return false;
    Magnitude m = KeepRounded(p.digits, size);
    for (long long k = 0; k < -drop; ++k) m *= 10;  // at most 29 digits: no overflow of 128 bits
    return MakeDecimal(m, static_cast<int>(scale - drop), p.negative, out);  // false above 96 bits
  }
  for (;; ++drop) {
    if (scale - drop < 0 || (targetScale >= 0 && drop > scale - targetScale)) return false;  // integer part too large
    const Magnitude m = KeepRounded(p.digits, size - drop);
    if (m <= kMaxMagnitude) return MakeDecimal(m, static_cast<int>(scale - drop), p.negative, out);
  }
}

}  // namespace

bool IsNumberText(std::string_view text) {
  ParsedNumber p;
  return ParseNumber(text, p);
}

bool DecimalFromText(std::string_view text, DECIMAL& out) {
  ParsedNumber p;
  return ParseNumber(text, p) && ToDecimal(p, -1, out);
}

namespace {

// The usual text of a stored decimal, read at once: an optional minus, at most 18 digits with no
// more than `scale` after an optional point, nothing else. False for any other text, which the
// general reading then takes; where both read a text, they give the same decimal.
bool PlainDecimalFromText(std::string_view text, int scale, DECIMAL& out) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  std::uint64_t m = 0;
  int digits = 0, fraction = -1;  // -1: no point yet
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (++digits > 18) return false;
      m = m * 10 + static_cast<std::uint64_t>(c - '0');
      if (fraction >= 0) ++fraction;
    } else if (c == '.' && fraction < 0) {
      fraction = 0;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  const int shift = scale - (fraction < 0 ? 0 : fraction);
  if (shift < 0 || digits + shift > 18) return false;
  for (int k = 0; k < shift; ++k) m *= 10;
  return MakeDecimal(m, scale, negative, out);
}

}  // namespace

bool DecimalFromText(std::string_view text, int scale, DECIMAL& out) {
  if (scale < 0 || scale > DECIMAL_MAX_SCALE) return false;
  if (PlainDecimalFromText(text, scale, out)) return true;
  ParsedNumber p;
  return ParseNumber(text, p) && ToDecimal(p, scale, out);
}

bool DecimalFromDouble(double value, int scale, DECIMAL& out) {
  if (!std::isfinite(value) || scale < 0 || scale > DECIMAL_MAX_SCALE) return false;
  if (std::fabs(value) >= 8e28) return false;
  // The exact decimal of the binary value, rounded as printf rounds it, but with a point whatever
  // the process locale.
  char text[400];
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, scale);
  return written.ec == std::errc() && DecimalFromText(std::string_view(text, written.ptr), out) &&
         RescaleDecimal(out, scale);
}

bool RescaleDecimal(DECIMAL& d, int scale) {
  if (scale < 0 || scale > DECIMAL_MAX_SCALE) return false;
  Magnitude m = MagnitudeOf(d);
  int s = d.scale;
  if (scale > s) {
    const Magnitude p = Pow10(scale - s);
    if (m > kMaxMagnitude / p) return false;
    m *= p;
  } else if (scale < s) {
    const Magnitude p = Pow10(s - scale);
    const Magnitude rest = m % p;
    m /= p;
    if (rest * 2 >= p) ++m;
  }
  return MakeDecimal(m, scale, d.sign != 0, d);
}

double DecimalToDouble(const DECIMAL& d) {
  return TextToDouble(WithPoint(d, false));
}

double TextToDouble(std::string_view text) {
  // from_chars, unlike strtod, ignores the process locale (a host's locale may use a comma).
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0;
  std::from_chars(text.data() + i, text.data() + text.size(), value);
  return value;
}

std::string DecimalToPlainText(const DECIMAL& d) { return WithPoint(d, true); }
std::string DecimalToScaledText(const DECIMAL& d) { return WithPoint(d, false); }

}  // namespace com
