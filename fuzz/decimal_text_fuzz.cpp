// DecimalToText against plain decimal arithmetic: the magnitude's digits written out by repeated
// division by 10, the point placed by the scale, groups of three, digits cut (never rounded) or
// padded to the fixed decimals, trailing zeros trimmed, the sign in front.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "utilities/decimal_text.h"

namespace {

std::string Digits(com::Magnitude m) {
  std::string out;
  do {
    out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  } while (m != 0);
  return out;
}

std::string Expected(const DECIMAL& d, int decimals, bool trim, bool thousands) {
  std::string digits = Digits(com::MagnitudeOf(d));
  const std::size_t scale = d.scale;
  if (digits.size() < scale + 1) digits.insert(0, scale + 1 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - scale);
  std::string fraction = digits.substr(digits.size() - scale);
  if (thousands)
    for (std::size_t at = whole.size(); at > 3; at -= 3) whole.insert(at - 3, ",");
  bool point = scale > 0;
  if (decimals >= 0) {
    fraction.resize(static_cast<std::size_t>(decimals), '0');  // cuts or pads with zeros
    point = decimals > 0;
  }
  if (trim && point) {
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    point = !fraction.empty();
  }
  return (d.sign ? "-" : "") + whole + (point ? "." + fraction : "");
}

}  // namespace

// Input: 12 bytes of magnitude, then scale, sign, two bytes of decimals and a byte of flags.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t bytes[17] = {};
  std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
  DECIMAL d;
  std::uint32_t hi = 0;
  std::memcpy(&d.Lo64, bytes, 8);
  std::memcpy(&hi, bytes + 8, 4);
  d.Hi32 = hi;
  d.scale = static_cast<BYTE>(bytes[12] % (DECIMAL_MAX_SCALE + 1));
  d.sign = bytes[13];
  std::int16_t decimals = 0;
  std::memcpy(&decimals, bytes + 14, 2);
  const bool trim = bytes[16] & 1, thousands = bytes[16] & 2;

  const std::string got = DecimalToText(d, decimals, trim, thousands).GetString();
  const std::string want = Expected(d, decimals, trim, thousands);
  kvfuzz::Check(got == want, "DecimalToText gave \"" + got + "\", plain arithmetic \"" + want + "\" (scale " +
                                 std::to_string(d.scale) + ", decimals " + std::to_string(decimals) + ", trim " +
                                 std::to_string(trim) + ", thousands " + std::to_string(thousands) + ")");
  return 0;
}
