#include <gtest/gtest.h>

#include "platform/afx/cstring.h"
#include "platform/com/bstr.h"
#include "platform/com/com_error.h"
#include "platform/win32/codepage.h"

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

TEST(Codepage, LiteralHelperConvertsOnceToGbk) {
  const CString& a = GBK("非帐簿文件。");
  EXPECT_EQ(a.GetLength(), 12);
  EXPECT_EQ(a.ToUtf8(), "非帐簿文件。");
}

}  // namespace
