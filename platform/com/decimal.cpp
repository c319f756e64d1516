#include "platform/com/decimal.h"

#include <cctype>
#include <cmath>
#include <cstdio>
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
  if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
  if (scale) {
    digits.insert(digits.size() - scale, ".");
    if (trimFraction) {
      while (digits.back() == '0') digits.pop_back();
      if (digits.back() == '.') digits.pop_back();
    }
  }
  if (d.sign && (MagnitudeOf(d) != 0 || !trimFraction)) digits.insert(0, "-");
  return digits;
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

bool DecimalFromText(std::string_view text, DECIMAL& out) {
  size_t i = 0, n = text.size();
  auto space = [&](size_t k) { return k < n && std::isspace(static_cast<unsigned char>(text[k])); };
  while (space(i)) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string digits;  // significant digits, leading zeros dropped
  int pointShift = 0;  // digits after the point
  bool anyDigit = false, seenPoint = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      anyDigit = true;
      if (digits.empty() && c == '0') {
        if (seenPoint) ++pointShift;
        continue;
      }
      digits.push_back(c);
      if (seenPoint) ++pointShift;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return false;
  int exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    size_t k = i + 1;
    bool expNegative = false;
    if (k < n && (text[k] == '+' || text[k] == '-')) expNegative = text[k++] == '-';
    if (k >= n || !std::isdigit(static_cast<unsigned char>(text[k]))) return false;
    for (; k < n && std::isdigit(static_cast<unsigned char>(text[k])); ++k)
      if (exponent < 10000) exponent = exponent * 10 + (text[k] - '0');
    if (expNegative) exponent = -exponent;
    i = k;
  }
  while (space(i)) ++i;
  if (i != n) return false;

  int scale = pointShift - exponent;  // value = digits * 10^-scale
  while (scale < 0) {                 // a positive exponent: append zeros
    if (digits.empty()) {
      scale = 0;
      break;
    }
    digits.push_back('0');
    ++scale;
  }
  // Drop digits that do not fit (too many fraction digits or more than 96 bits), rounding.
  auto fits = [&] {
    if (scale > DECIMAL_MAX_SCALE || digits.size() > 29) return false;
    Magnitude m = 0;
    for (char c : digits) m = m * 10 + static_cast<Magnitude>(c - '0');
    return m <= kMaxMagnitude;
  };
  bool roundUp = false;
  while (!fits()) {
    if (scale == 0) return false;  // integer part too large
    roundUp = digits.back() >= '5';
    digits.pop_back();
    --scale;
    if (roundUp) {  // propagate the carry
      int k = static_cast<int>(digits.size()) - 1;
      while (k >= 0 && digits[k] == '9') digits[k--] = '0';
      if (k < 0) digits.insert(digits.begin(), '1');
      else ++digits[k];
      roundUp = false;
    }
  }
  Magnitude m = 0;
  for (char c : digits) m = m * 10 + static_cast<Magnitude>(c - '0');
  return MakeDecimal(m, scale, negative, out);
}

bool DecimalFromDouble(double value, int scale, DECIMAL& out) {
  if (!std::isfinite(value) || scale < 0 || scale > DECIMAL_MAX_SCALE) return false;
  if (std::fabs(value) >= 8e28) return false;
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", scale, value);  // exact decimal of the binary value, rounded
  return DecimalFromText(text, out) && RescaleDecimal(out, scale);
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
  return std::strtod(WithPoint(d, false).c_str(), nullptr);
}

std::string DecimalToPlainText(const DECIMAL& d) { return WithPoint(d, true); }
std::string DecimalToScaledText(const DECIMAL& d) { return WithPoint(d, false); }

}  // namespace com
