// The stock-limit texts: cleaning trims white space and then drops every ",", and the number
// reading agrees with strtod on every cleaned text that opens, after white space, with a decimal
// number (optional sign, then a digit or a point, and no "0x"); a text that opens otherwise reads
// as 0. A cleaned text that the book stores is checked at the value it stores, at two decimals.
// An edit gives valid code page 936 text, where no "," or white space byte can be the second byte
// of a character; other bytes are only checked for a crash.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialogs/stock_limit_text.h"
#include "fuzz/fuzz_check.h"
#include "platform/win32/codepage.h"

namespace {

std::string Cleaned(std::string s) {
  auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!s.empty() && space(s.front())) s.erase(s.begin());
  while (!s.empty() && space(s.back())) s.pop_back();
  std::string out;
  for (char c : s)
    if (c != ',') out += c;
  return out;
}

bool OpensWithDecimalNumber(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i >= s.size()) return false;
  if (s[i] == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) return false;
  return std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));  // an edit's text ends at a NUL
  const std::string cleaned = CleanLimitText(CString(text.c_str())).GetString();
  const std::string what = "limit text \"" + kvfuzz::Escaped(text) + "\"";
  std::string utf8;
  DWORD error = 0;
  if (!win32::GbkToUtf8(text, utf8, error)) {
    ReadLimitNumber(CString(cleaned.c_str()));
    return 0;
  }
  kvfuzz::Check(cleaned == Cleaned(text), what + " cleaned to \"" + kvfuzz::Escaped(cleaned) + "\"");

  const double got = ReadLimitNumber(CString(cleaned.c_str()));
  kvfuzz::Check(!std::isnan(got), what + " reads as NaN");
  const double want = OpensWithDecimalNumber(cleaned) ? std::strtod(cleaned.c_str(), nullptr) : 0.0;
  kvfuzz::Check(std::memcmp(&got, &want, sizeof got) == 0 || (got == 0 && want == 0),
                what + " reads as " + std::to_string(got) + ", strtod " + std::to_string(want));

  DECIMAL stored;
  if (com::DecimalFromText(cleaned, 2, stored)) {
    const LimitNumber checked(CString(cleaned.c_str()), 2);
    const LimitNumber held(CString(com::DecimalToScaledText(stored).c_str()), 2);
    const std::string as = " is checked as another value than the stored " + com::DecimalToScaledText(stored);
    kvfuzz::Check(!checked.IsGreaterThan(held) && !held.IsGreaterThan(checked), what + as);
    kvfuzz::Check(checked.IsZero() == (com::MagnitudeOf(stored) == 0), what + as);
  }
  return 0;
}
