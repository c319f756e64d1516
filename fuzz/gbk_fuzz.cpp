// The code page 936 conversions against glibc's iconv, both ways: the same refusals and the same
// output, and a text that converts to UTF-8 converts back to the same bytes.
#include <iconv.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/win32/codepage.h"

namespace {

// iconv's strict conversion of the whole text; false on any invalid or incomplete sequence.
bool Iconv(const char* to, const char* from, std::string_view in, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) kvfuzz::Fail(std::string("iconv cannot open ") + from + " to " + to);
  out.assign(in.size() * 4 + 8, '\0');
  char* src = const_cast<char*>(in.data());
  char* dst = out.data();
  std::size_t srcLeft = in.size(), dstLeft = out.size();
  const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1) && srcLeft == 0 &&
                  iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  out.resize(out.size() - dstLeft);
  return ok;
}

std::string ToUtf8(std::u16string_view s) {
  std::string out;
  std::string_view bytes(reinterpret_cast<const char*>(s.data()), s.size() * 2);
  if (!Iconv("UTF-8", "UTF-16LE", bytes, out)) kvfuzz::Fail("iconv refused UTF-16 it was given");
  return out;
}

void CheckFromGbk(std::string_view gbk) {
  std::string want, got;
  const bool wantOk = Iconv("UTF-8", "CP936", gbk, want);
  DWORD error = 0;
  const bool ok = win32::GbkToUtf8(gbk, got, error);
  const std::string what = "GbkToUtf8(\"" + kvfuzz::Escaped(gbk) + "\")";
  kvfuzz::Check(ok == wantOk, what + (ok ? " accepted what iconv refuses" : " refused what iconv converts"));
  if (!ok) {
    kvfuzz::Check(error == ERROR_NO_UNICODE_TRANSLATION, what + " failed with error " + std::to_string(error));
    return;
  }
  kvfuzz::Check(got == want, what + " gave \"" + kvfuzz::Escaped(got) + "\", iconv \"" + kvfuzz::Escaped(want) + "\"");

  std::u16string wide;
  kvfuzz::Check(win32::GbkToUtf16(gbk, wide, error) && ToUtf8(wide) == want, what + ": the UTF-16 form differs");
  std::string back;
  kvfuzz::Check(win32::Utf8ToGbk(got, back, error), what + ": its UTF-8 does not convert back");
  std::string iconvBack;
  if (Iconv("CP936", "UTF-8", got, iconvBack))
    kvfuzz::Check(back == iconvBack, what + ": back to \"" + kvfuzz::Escaped(back) + "\", iconv \"" +
                                         kvfuzz::Escaped(iconvBack) + "\"");
}

// glibc's converters drop the language tag characters U+E0000 to U+E007F without a word; they
// have no code page 936 form, and a strict conversion refuses them.
bool HasTagCharacter(std::string_view utf8) {
  return utf8.find("\xF3\xA0\x80") != std::string_view::npos || utf8.find("\xF3\xA0\x81") != std::string_view::npos;
}

void CheckToGbk(std::string_view utf8) {
  std::string want, got;
  const bool wantOk = Iconv("CP936", "UTF-8", utf8, want) && !HasTagCharacter(utf8);
  DWORD error = 0;
  const bool ok = win32::Utf8ToGbk(utf8, got, error);
  const std::string what = "Utf8ToGbk(\"" + kvfuzz::Escaped(utf8) + "\")";
  kvfuzz::Check(ok == wantOk, what + (ok ? " accepted what iconv refuses" : " refused what iconv converts"));
  if (!ok) return;
  kvfuzz::Check(got == want, what + " gave \"" + kvfuzz::Escaped(got) + "\", iconv \"" + kvfuzz::Escaped(want) + "\"");
  std::u16string wide;
  std::string viaWide;
  kvfuzz::Check(win32::GbkToUtf16(got, wide, error) && win32::Utf16ToGbk(wide, viaWide, error) && viaWide == got,
                what + ": the UTF-16 round trip differs");
}

}  // namespace

// The input is read both as code page 936 bytes and as UTF-8.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckFromGbk(text);
  CheckToGbk(text);
  return 0;
}
