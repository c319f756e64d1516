// DecimalFromText (the data layer's reading of a number text) against exact decimal arithmetic:
// a text of the number grammar gives the exact value rounded once, half away from zero, at the
// finest scale (at most 28) whose magnitude fits 96 bits; any other text, or a value too large
// at scale 0, is refused. Never a crash.
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/com/decimal.h"

namespace {

struct Exact {
  bool valid = false;
  bool negative = false;
  std::string digits;      // significant digits, no leading zeros ("" for zero)
  long long scale = 0;     // value = digits * 10^-scale
};

bool Space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

Exact Parse(std::string_view t) {
  Exact e;
  std::size_t i = 0;
  while (i < t.size() && Space(t[i])) ++i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) e.negative = t[i++] == '-';
  bool any = false, point = false;
  long long fraction = 0;
  for (; i < t.size(); ++i) {
    if (Digit(t[i])) {
      any = true;
      if (point) ++fraction;
      if (!e.digits.empty() || t[i] != '0') e.digits.push_back(t[i]);
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any) return e;
  long long exponent = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    if (i >= t.size() || !Digit(t[i])) return e;
    for (; i < t.size() && Digit(t[i]); ++i)
      if (exponent < 1000000) exponent = exponent * 10 + (t[i] - '0');
    if (negative) exponent = -exponent;
  }
  while (i < t.size() && Space(t[i])) ++i;
  e.valid = i == t.size();
  e.scale = fraction - exponent;
  return e;
}

// The magnitude of the exact value rounded half away from zero at `scale`; false when it needs
// more than 96 bits.
bool RoundedAt(const Exact& e, long long scale, com::Magnitude& out) {
  std::string kept = e.digits;
  bool up = false;
  if (scale < e.scale) {
    const long long drop = e.scale - scale;
    if (drop > static_cast<long long>(kept.size())) {
      kept.clear();
    } else {
      up = kept[kept.size() - static_cast<std::size_t>(drop)] >= '5';
      kept.resize(kept.size() - static_cast<std::size_t>(drop));
    }
  } else if (!kept.empty()) {
    if (scale - e.scale > 40) return false;
    kept.append(static_cast<std::size_t>(scale - e.scale), '0');
  }
  if (kept.size() > 29) return false;
  com::Magnitude m = 0;
  for (char c : kept) m = m * 10 + static_cast<com::Magnitude>(c - '0');
  if (up) ++m;
  if (m > com::kMaxMagnitude) return false;
  out = m;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Exact exact = Parse(text);
  DECIMAL got;
  const bool accepted = com::DecimalFromText(text, got);
  const std::string what = "DecimalFromText(\"" + kvfuzz::Escaped(text) + "\")";

  long long scale = exact.scale < 0 ? 0 : exact.scale > DECIMAL_MAX_SCALE ? DECIMAL_MAX_SCALE : exact.scale;
  com::Magnitude want = 0;
  bool fits = false;
  if (exact.valid)
    for (; scale >= 0; --scale)
      if ((fits = RoundedAt(exact, scale, want))) break;

  kvfuzz::Check(accepted == fits, what + (accepted ? " accepted a text" : " refused a number") +
                                      (exact.valid ? " of the number grammar" : " outside the number grammar"));
  if (!accepted) return 0;
  const com::Magnitude m = com::MagnitudeOf(got);
  kvfuzz::Check(got.scale == scale, what + " has scale " + std::to_string(got.scale) + ", expected " +
                                        std::to_string(scale));
  kvfuzz::Check(m == want, what + " gave " + com::DecimalToScaledText(got) + ", not the value rounded once");
  kvfuzz::Check(m == 0 || (got.sign != 0) == exact.negative, what + " has the wrong sign");
  return 0;
}
