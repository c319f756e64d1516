// DECIMAL: the platform's 96-bit scaled decimal number, and the arithmetic the data layer needs.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

struct DECIMAL {
  USHORT wReserved = 0;
  BYTE scale = 0;  // digits after the point, 0 to 28
  BYTE sign = 0;   // 0 positive; any other value negative (DECIMAL_NEG when we set it)
  ULONG Hi32 = 0;  // high 32 bits of the 96-bit magnitude
  std::uint64_t Lo64 = 0;
};
constexpr BYTE DECIMAL_NEG = 0x80;
constexpr int DECIMAL_MAX_SCALE = 28;

namespace com {

using Magnitude = unsigned __int128;  // holds the 96-bit magnitude
constexpr Magnitude kMaxMagnitude = (static_cast<Magnitude>(1) << 96) - 1;

inline Magnitude MagnitudeOf(const DECIMAL& d) {
  return static_cast<Magnitude>(d.Hi32) << 64 | d.Lo64;
}
// Builds a decimal; false when the magnitude exceeds 96 bits or the scale 28.
bool MakeDecimal(Magnitude magnitude, int scale, bool negative, DECIMAL& out);

// Parses a decimal number text: optional white space, sign, digits, point and fraction,
// optional exponent, trailing white space. Digits beyond 28 after the point or beyond what 96 bits
// hold are dropped, rounding once, half away from zero (a text below the smallest decimal gives 0).
// False for any other text, or when the integer part does not fit.
bool DecimalFromText(std::string_view text, DECIMAL& out);
// The same, brought straight to `scale` (0 to 28) with one rounding, half away from zero:
// "0.00499999999999999999999999999999" at scale 2 is 0.00, not 0.01.
bool DecimalFromText(std::string_view text, int scale, DECIMAL& out);
// The value at the given scale, rounded as printf rounds the exact binary value (a tie, such as
// 0.125 to two digits, goes to even); false on overflow or NaN.
bool DecimalFromDouble(double value, int scale, DECIMAL& out);
// Brings `d` to `scale` (rounding half away from zero when digits are dropped); false on overflow.
bool RescaleDecimal(DECIMAL& d, int scale);
double DecimalToDouble(const DECIMAL& d);
// True for a text of the form DecimalFromText reads, whatever its size.
bool IsNumberText(std::string_view text);
// The nearest double of a number text of that form (1e-40 stays 1e-40), read
// without regard to the process locale.
double TextToDouble(std::string_view text);
// Shortest plain text: digits, point and the significant fraction digits ("1234.5" for 1234.50).
std::string DecimalToPlainText(const DECIMAL& d);
// All digits of the stored scale ("1234.50"): the form written back to a database.
std::string DecimalToScaledText(const DECIMAL& d);

}  // namespace com
