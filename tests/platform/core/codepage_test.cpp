#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/afx/cstring.h"
#include "platform/afx/variant_text.h"
#include "platform/com/bstr.h"
#include "platform/com/com_error.h"
#include "platform/win32/codepage.h"
#include "tests/support/utf8_of.h"

namespace {

TEST(Codepage, ChineseRoundTripsThroughUtf8AndUtf16) {
  const std::string utf8 = "货物名称 A-01 €";
  std::string gbk, back;
  DWORD error = 0;
  ASSERT_TRUE(win32::Utf8ToGbk(utf8, gbk, error));
  EXPECT_EQ(gbk, "\xBB\xF5\xCE\xEF\xC3\xFB\xB3\xC6 A-01 \x80");  // two bytes per Chinese character
  ASSERT_TRUE(win32::GbkToUtf8(gbk, back, error));
  EXPECT_EQ(back, utf8);
  std::u16string wide;
  ASSERT_TRUE(win32::GbkToUtf16(gbk, wide, error));
  EXPECT_EQ(wide, u"货物名称 A-01 €");
  ASSERT_TRUE(win32::Utf16ToGbk(wide, back, error));
  EXPECT_EQ(back, gbk);
}

TEST(Codepage, InvalidInputIsRefusedNeverDroppedOrReplaced) {
  struct Case {
    const char* name;
    std::string gbk;
  } cases[] = {
      {"lead byte before a quote", std::string("ab\x81'", 4)},
      {"lead byte at the end", std::string("ab\xB0", 3)},
      {"byte 0xFF", std::string("\xFF", 1)},
  };
  for (const Case& c : cases) {
    std::string out;
    DWORD error = 0;
    EXPECT_FALSE(win32::GbkToUtf8(c.gbk, out, error)) << c.name;
    EXPECT_EQ(error, ERROR_NO_UNICODE_TRANSLATION) << c.name;
  }
  std::string out;
  DWORD error = 0;
  EXPECT_FALSE(win32::Utf8ToGbk("\xC0\xA7", out, error)) << "overlong quote";
  EXPECT_FALSE(win32::Utf8ToGbk("\xED\xA0\x80", out, error)) << "surrogate";
  EXPECT_FALSE(win32::Utf8ToGbk("😀", out, error)) << "no GBK form";
}

TEST(Codepage, FailedConversionRaisesTheWin32CodeAsHresult) {
  try {
    _bstr_t b(std::string("x\x81'", 3));
    FAIL() << "no error raised";
  } catch (const _com_error& e) {
    EXPECT_EQ(static_cast<DWORD>(e.Error()), 0x80070459u);
  }
  EXPECT_THROW(CString::FromUtf8("\xFF"), _com_error);
}

// Text read out of a book: each character without a GBK form becomes one "?", the rest stays.
TEST(Codepage, ReadTextIsNarrowedLossily) {
  struct Case {
    const char* utf8;
    const char* gbk;
  } cases[] = {
      {"Kornval®", "Kornval?"},
      {"™ä•", "???"},
      {"货物😀名", "\xBB\xF5\xCE\xEF?\xC3\xFB"},
      {"a\xFF\xC3" "b", "a??b"},  // bytes that start no UTF-8 character
      {"·é€", "\xA1\xA4\xA8\xA6\x80"},
  };
  for (const Case& c : cases) {
    std::string out;
    DWORD error = 0;
    ASSERT_TRUE(win32::Utf8ToGbkLossy(c.utf8, out, error)) << c.utf8;
    EXPECT_EQ(out, c.gbk) << c.utf8;
    EXPECT_EQ(static_cast<const char*>(_bstr_t::FromUtf8(c.utf8)), std::string(c.gbk)) << c.utf8;
    EXPECT_EQ(VariantText(_variant_t(_bstr_t::FromUtf8(c.utf8))), c.gbk) << c.utf8;
    EXPECT_EQ(CString::FromUtf8Lossy(c.utf8), c.gbk) << c.utf8;
  }
  std::string out;
  DWORD error = 0;
  ASSERT_TRUE(win32::Utf16ToGbkLossy(u"x\u00AE\U0001F600\xD800y", out, error));
  EXPECT_EQ(out, "x???y") << "a surrogate pair is one character, a lone surrogate another";
}

// A text is taken for ASCII a word at a time: one character of another kind at any place of a
// short or a long text is still found, in both directions.
TEST(Codepage, OneNonAsciiCharacterIsFoundAtAnyPlace) {
  for (size_t length = 1; length <= 20; ++length)
    for (size_t at = 0; at < length; ++at) {
      std::string utf8(length, 'a'), lossy(length, 'a'), gbk(length, 'a');
      utf8.replace(at, 1, "\xC3\xA4");  // ä, which code page 936 lacks
      lossy[at] = '?';
      gbk.replace(at, 1, "\xBB\xF5");  // 货
      std::string narrowed, widened;
      DWORD error = 0;
      ASSERT_TRUE(win32::Utf8ToGbkLossy(utf8, narrowed, error));
      EXPECT_EQ(narrowed, lossy) << length << " " << at;
      EXPECT_FALSE(win32::Utf8ToGbk(utf8, narrowed, error)) << length << " " << at;
      ASSERT_TRUE(win32::GbkToUtf8(gbk, widened, error));
      EXPECT_EQ(widened, std::string(at, 'a') + "\xE8\xB4\xA7" + std::string(length - at - 1, 'a'));
    }
}

// One conversion by iconv itself; nullopt when iconv refuses it.
std::optional<std::string> ByIconv(const char* to, const char* from, std::string_view in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  char out[16];
  char* src = const_cast<char*>(in.data());
  char* dst = out;
  size_t srcLeft = in.size(), dstLeft = sizeof out;
  const bool done = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && srcLeft == 0 &&
                    iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!done) return std::nullopt;
  return std::string(out, sizeof out - dstLeft);
}

// The tables against iconv's own answers: every code point of the BMP into code page 936 (the
// UTF-8 readers agree with this one, below), and every one- and two-byte code out of it.
TEST(Codepage, TablesGiveIconvsAnswerForEveryCodePointAndCode) {
  int mismatches = 0;
  for (char32_t cp = 1; cp < 0x10000 && mismatches < 5; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const char16_t unit = static_cast<char16_t>(cp);
    const std::optional<std::string> expected =
        ByIconv("CP936", "UTF-16LE", std::string_view(reinterpret_cast<const char*>(&unit), 2));
    std::string gbk;
    DWORD error = 0;
    const bool converted = win32::Utf16ToGbk(std::u16string(1, unit), gbk, error);
    if (converted != expected.has_value() || (converted && gbk != *expected)) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(cp);
      ++mismatches;
    }
  }
  for (int code = 1; code <= 0xFEFE && mismatches < 10; ++code) {
    const std::string gbk = code < 0x100 ? std::string(1, static_cast<char>(code))
                                         : std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    if (code >= 0x100 && (!win32::IsGbkLeadByte(static_cast<unsigned char>(code >> 8)) || (code & 0xFF) < 0x40))
      continue;
    const std::optional<std::string> expected = ByIconv("UTF-16LE", "CP936", gbk);
    std::u16string utf16;
    DWORD error = 0;
    const bool converted = win32::GbkToUtf16(gbk, utf16, error);
    const bool same = converted && expected && utf16.size() * 2 == expected->size() &&
                      std::memcmp(utf16.data(), expected->data(), expected->size()) == 0;
    if (converted != expected.has_value() || (converted && !same)) {
      ADD_FAILURE() << "code 0x" << std::hex << code;
      ++mismatches;
    }
  }
}

// The UTF-8 reader against the UTF-16 one, which decodes nothing: every code point, alone and
// between ASCII and Chinese neighbours (the reader has a path for runs of ASCII and one for
// three-byte characters, two at a time where it can), strict and lossy; and the broken forms,
// which only the strict reader refuses.
TEST(Codepage, Utf8ReadingAgreesWithUtf16ForEveryCodePoint) {
  int mismatches = 0;
  for (char32_t cp = 1; cp < 0x110000 && mismatches < 5; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::u16string utf16;
    if (cp < 0x10000) {
      utf16 = std::u16string(1, static_cast<char16_t>(cp));
    } else {
      utf16 += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      utf16 += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    std::string expected;
    DWORD error = 0;
    const bool mapped = win32::Utf16ToGbk(utf16, expected, error);
    for (const auto& [before, after] : {std::pair<std::string, std::string>{"", ""},
                                        {"0102030405", "abcdefghij"},
                                        {"\xE8\xB4\xA7", "\xE7\x89\xA9"},     // 货 ... 物
                                        {"", "\xE8\xB4\xA7\xE7\x89\xA9"}}) {  // ... 货物
      const std::string in = before + kvtest::Utf8Of(cp) + after;
      std::string strict, lossy, prefix, suffix;
      ASSERT_TRUE(win32::Utf8ToGbk(before, prefix, error) && win32::Utf8ToGbk(after, suffix, error));
      const bool converted = win32::Utf8ToGbk(in, strict, error);
      ASSERT_TRUE(win32::Utf8ToGbkLossy(in, lossy, error));
      const std::string want = prefix + (mapped ? expected : "?") + suffix;
      if (converted != mapped || (mapped && strict != want) || lossy != want) {
        ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(cp) << " after \"" << before << "\"";
        ++mismatches;
      }
    }
  }
  struct Broken {
    const char* name;
    std::string utf8;
    const char* lossy;
  } broken[] = {
      {"overlong three bytes", "a\xE0\x80\xAF" "b", "a???b"},
      {"overlong form of a character GBK has (U+00A7)", "\xE0\x82\xA7", "???"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"three-byte lead cut at the end", "\xE8\xB4", "??"},
      {"lead without continuation", "\xE8" "ab", "?ab"},
      {"continuation alone", "\x80\x80\x80\x80\x80\x80\x80\x80\x80", "?????????"},
  };
  std::vector<Broken> cases(std::begin(broken), std::end(broken));
  // Overlong forms beside Chinese characters, where two characters are read at once.
  cases.push_back(
      {"overlong before Chinese characters", "\xE0\x82\xA7\xE8\xB4\xA7\xE7\x89\xA9", "???\xBB\xF5\xCE\xEF"});
  cases.push_back(
      {"overlong between Chinese characters", "\xE8\xB4\xA7\xE0\x82\xA7\xE7\x89\xA9", "\xBB\xF5???\xCE\xEF"});
  for (const Broken& b : cases) {
    std::string out;
    DWORD error = 0;
    EXPECT_FALSE(win32::Utf8ToGbk(b.utf8, out, error)) << b.name;
    ASSERT_TRUE(win32::Utf8ToGbkLossy(b.utf8, out, error)) << b.name;
    EXPECT_EQ(out, b.lossy) << b.name;
  }
  // Long texts take the heap buffer instead of the stack one.
  std::string longText, longGbk;
  for (int i = 0; i < 300; ++i) longText += "\xE8\xB4\xA7x";
  DWORD error = 0;
  ASSERT_TRUE(win32::Utf8ToGbk(longText, longGbk, error));
  ASSERT_EQ(longGbk.size(), 900u);
  EXPECT_EQ(longGbk.substr(897), "\xBB\xF5x");
}

// The order of code page 936 (pinyin for the common characters), not of Unicode code points.
TEST(Codepage, GbkOrderComparesTheCodePage936Forms) {
  const std::vector<std::string> expected = {"A10", "a1", "低筋面粉", "高筋面粉", "高山矿泉水", "鲜榨橙汁", "中筋面粉"};
  std::vector<std::string> sorted = {"中筋面粉", "鲜榨橙汁", "高山矿泉水", "a1", "高筋面粉", "低筋面粉", "A10"};
  std::sort(sorted.begin(), sorted.end(),
            [](const std::string& a, const std::string& b) { return win32::CompareGbkOrder(a, b) < 0; });
  EXPECT_EQ(sorted, expected);
  EXPECT_LT(win32::CompareGbkOrder("高", "高山"), 0) << "a prefix first";
  EXPECT_EQ(win32::CompareGbkOrder("货物", "货物"), 0);
  // Texts with the same lossy form still differ, in a fixed direction.
  const int c = win32::CompareGbkOrder("a®", "a?");
  EXPECT_NE(c, 0);
  EXPECT_EQ(win32::CompareGbkOrder("a?", "a®"), -c);
}

TEST(Codepage, LiteralHelperConvertsOnceToGbk) {
  const CString& a = GBK("非帐簿文件。");
  EXPECT_EQ(a.GetLength(), 12);
  EXPECT_EQ(a.ToUtf8(), "非帐簿文件。");
}

}  // namespace
