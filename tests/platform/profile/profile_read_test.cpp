// Reading values and integers from settings files of known content.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/profile.h"
#include "temp_folder.h"

namespace {

using namespace std::string_view_literals;

// A default string_view has a null data pointer, which sets it apart from a file that exists but
// is empty; the test checks the pointer, not the length.
constexpr std::string_view kNoFile;

struct ReadCase {
  // Becomes part of the test's name, so it must be unique within the table and consist of letters,
  // digits and underscores.
  const char* name;
  std::string_view file;  // kNoFile: no file
  const char* section;
  const char* key;
  const char* defaultText;
  // Size of the caller's buffer in bytes, terminator included, so at most size - 1 bytes of text
  // fit.
  DWORD size;
  std::string expected;
};

// Names the case instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// Rows with a NUL inside the file need the sv suffix, or the view would end at that NUL. Cuts
// count bytes and may split a two-byte character: with size 4, the four bytes D6 D0 CE C4 give D6
// D0 CE. The opening quote goes before the cut, so "abcdefgh" in quotes gives abc at size 4. In 81
// 41 the second byte is a trail byte and not the letter A, so the name does not match 81 61.
const ReadCase kReadCases[] = {
    {"plain_value", "[Goods]\nWidth=120\n", "Goods", "Width", "d", 64, "120"},
    {"missing_file", kNoFile, "Goods", "Width", "d", 64, "d"},
    {"missing_section", "[Other]\nWidth=1\n", "Goods", "Width", "d", 64, "d"},
    {"missing_key", "[Goods]\nHeight=1\n", "Goods", "Width", "d", 64, "d"},
    {"key_of_other_section", "[A]\nk=1\n[B]\nj=2\n", "B", "k", "d", 64, "d"},
    {"key_before_first_section", "k=1\n[A]\nj=2\n", "A", "k", "d", 64, "d"},
    {"null_default_is_empty", "[A]\n", "A", "k", nullptr, 64, ""},
    {"empty_value_is_not_default", "[A]\nk=\n", "A", "k", "d", 64, ""},
    {"names_ignore_ascii_case", "[SelectGoods]\nColWidth=7\n", "SELECTGOODS", "colwidth", "d", 64, "7"},
    {"gbk_trail_byte_does_not_fold", "[\x81\x41]\nk=1\n", "\x81\x61", "k", "d", 64, "d"},
    {"gbk_trail_byte_bracket_in_name", "[\x81\x5D\xB0\xA1]\nk=2\n", "\x81\x5D\xB0\xA1", "k", "d", 64, "2"},
    {"blanks_around_key_and_value", "[A]\n  \tKey \t=  some value \t\n", "A", "key", "d", 64, "some value"},
    {"blanks_in_header_no_final_newline", "[ A ]\nk=1", "A", "k", "d", 64, "1"},
    {"double_quotes_removed", "[A]\nk=\"  padded  \"\n", "A", "k", "d", 64, "  padded  "},
    {"single_quotes_removed", "[A]\nk= ' x ' \n", "A", "k", "d", 64, " x "},
    {"unmatched_quotes_kept", "[A]\nk=\"x'\n", "A", "k", "d", 64, "\"x'"},
    {"lone_quote_kept", "[A]\nk=\"\n", "A", "k", "d", 64, "\""},
    {"comments_skipped", "[A]\n;k=1\n  ; k=2\nk=3\n", "A", "k", "d", 64, "3"},
    {"commented_key_is_missing", "[A]\n;k=1\n", "A", "k", "d", 64, "d"},
    {"lines_without_equals_skipped", "[A]\njunk line\n\n\nk=4\n", "A", "k", "d", 64, "4"},
    {"first_duplicate_key_wins", "[A]\nk=1\nk=2\n", "A", "k", "d", 64, "1"},
    {"empty_key_name", "[A]\n  = v\n", "A", "", "d", 64, "v"},
    {"crlf_file", "[A]\r\nk=v\r\nj=w\r\n", "A", "k", "d", 64, "v"},
    {"cr_only_file", "[A]\rk=v\rj=w\r", "A", "j", "d", 64, "w"},
    {"cr_cr_lf_file", "[A]\r\r\nOrderField=Name\r\r\n", "A", "OrderField", "d", 64, "Name"},
    {"mixed_line_ends", "[A]\rk=1\nj=2\r\n[B]\rk=3", "B", "k", "d", 64, "3"},
    {"lone_cr_ends_section_line_at_end", "[A]\nk=1\r[B]\r", "A", "k", "d", 64, "1"},
    {"byte_order_mark_skipped", "\xEF\xBB\xBF[SelectGoods]\nk=v\n", "SelectGoods", "k", "d", 64, "v"},
    {"byte_order_mark_only_at_start", "[A]\n\xEF\xBB\xBFk=v\n", "A", "k", "d", 64, "d"},
    {"value_stops_at_nul", "[A]\nk=ab\0cd\n"sv, "A", "k", "d", 64, "ab"},
    {"quoted_value_stops_at_nul", "[A]\nk=\"x\0y\"\n"sv, "A", "k", "d", 64, "x"},
    {"first_section_of_a_name_wins", "[A]\nj=1\n[A]\nk=2\n", "A", "k", "d", 64, "d"},
    {"long_value_cut_needs_no_end_quote", "[A]\nk=\"abcdefgh\"\n", "A", "k", "d", 4, "abc"},
    {"section_name_with_many_trailing_blanks", "[A                                 ]\nk=1\n", "A", "k", "d", 64, "1"},
    {"bytes_above_7f_pass_through", "[\xC9\xE8\xD6\xC3]\n\xBF\xED=\xD6\xD0\xCE\xC4\x80\xFF\n", "\xC9\xE8\xD6\xC3",
     "\xBF\xED", "d", 64, "\xD6\xD0\xCE\xC4\x80\xFF"},
    {"value_cut_to_buffer", "[A]\nk=abcdef\n", "A", "k", "d", 4, "abc"},
    {"value_fits_exactly", "[A]\nk=abc\n", "A", "k", "d", 4, "abc"},
    {"buffer_of_one_byte", "[A]\nk=abc\n", "A", "k", "d", 1, ""},
    {"value_cut_in_bytes", "[A]\nk=\xD6\xD0\xCE\xC4\n", "A", "k", "d", 4, "\xD6\xD0\xCE"},
    {"default_cut_to_buffer", kNoFile, "A", "k", "abcdef", 3, "ab"},
    {"default_trailing_blanks_removed", kNoFile, "A", "k", "  dflt   ", 64, "  dflt"},
};

class ProfileRead : public ::testing::TestWithParam<ReadCase> {
 protected:
  // GoogleTest builds a new fixture for each case, so no file is left over from another row.
  TempFolder folder_;
};

TEST_P(ProfileRead, GivesValueOrDefaultCutToBuffer) {
  const ReadCase& c = GetParam();
  // Without a file, the path below names nothing and the call has to fall back to the default.
  if (c.file.data()) folder_.Put("read.ini", std::string(c.file));
  // Exactly `size` bytes, so a write past the end shows under the address sanitizer.
  std::vector<char> buffer(c.size, '#');
  // The result is the number of bytes placed, not counting the terminator.
  DWORD placed =
      GetPrivateProfileStringA(c.section, c.key, c.defaultText, buffer.data(), c.size, (folder_ / "read.ini").c_str());
  // Fatal because the count is used as an index below; a wrong one could reach past the buffer.
  ASSERT_EQ(placed, c.expected.size());
  EXPECT_EQ(std::string(buffer.data(), placed), c.expected);
  EXPECT_EQ(buffer[placed], '\0');
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct IntCase {
  const char* name;
  // A single line that the test puts under the section [A].
  const char* line;  // nullptr: no file
  int defaultValue;
  // Unsigned like the call's result, so negative numbers appear as their 32-bit pattern: -3 is
  // expected as 4294967293.
  UINT expected;
};

// Names the case instead of dumping its bytes.
void PrintTo(const IntCase& c, std::ostream* os) { *os << c.name; }

// An empty value gives the default, but a value that has text and no leading number gives 0.
// Quotes are removed before the number is read, so "15" in quotes is 15, and reading stops at the
// first character that is not a digit, so 42px is 42.
const IntCase kIntCases[] = {
    {"positive", "k=120", 5, 120u},
    {"negative_keeps_bits", "k=-3", 5, static_cast<UINT>(-3)},
    {"zero", "k=0", 5, 0u},
    {"plus_sign", "k=+7", 5, 7u},
    {"leading_number_then_text", "k=  42px", 5, 42u},
    {"quoted_number", "k=\"15\"", 5, 15u},
    {"no_number_is_zero", "k=abc", 5, 0u},
    {"sign_alone_is_zero", "k=-", 5, 0u},
    {"int_max", "k=2147483647", 5, 2147483647u},
    {"int_min", "k=-2147483648", 5, 0x80000000u},
    {"empty_value_gives_default", "k=", 9, 9u},
    {"missing_key_gives_default", "j=1", -5, static_cast<UINT>(-5)},
    {"missing_file_gives_default", nullptr, 33, 33u},
};

class ProfileReadInt : public ::testing::TestWithParam<IntCase> {
 protected:
  TempFolder folder_;
};

TEST_P(ProfileReadInt, GivesLeadingNumberOrDefault) {
  const IntCase& c = GetParam();
  if (c.line) folder_.Put("int.ini", std::string("[A]\n") + c.line + "\n");
  // Asks for "a" and "K" while the file holds [A] and k, so the rows with a file also rely on
  // names matching without regard to case.
  EXPECT_EQ(GetPrivateProfileIntA("a", "K", c.defaultValue, (folder_ / "int.ini").c_str()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileReadInt, ::testing::ValuesIn(kIntCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileReadArguments, NullOrEmptyArgumentsGiveDefaultWithoutTouchingMore) {
  TempFolder folder;
  folder.Put("a.ini", "[A]\nk=v\n");
  std::string path = folder / "a.ini";
  char buffer[8] = "xxxxxxx";
  // With size 0 there is no room even for the terminator, so the buffer must keep its x.
  EXPECT_EQ(GetPrivateProfileStringA("A", "k", "d", buffer, 0, path.c_str()), 0u);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(GetPrivateProfileStringA("A", "k", "d", nullptr, 8, path.c_str()), 0u);
  // Without a file name the default is still copied, and 1 is its length.
  EXPECT_EQ(GetPrivateProfileStringA("A", "k", "d", buffer, 8, nullptr), 1u);
  EXPECT_STREQ(buffer, "d");
  EXPECT_EQ(GetPrivateProfileStringA("A", "k", "d", buffer, 8, ""), 1u);
  // A null key or section gives the default here, while the Windows function of this name would
  // list the names instead.
  EXPECT_EQ(GetPrivateProfileStringA("A", nullptr, "d", buffer, 8, path.c_str()), 1u);
  EXPECT_EQ(GetPrivateProfileStringA(nullptr, "k", "d", buffer, 8, path.c_str()), 1u);
  EXPECT_EQ(GetPrivateProfileIntA("A", "k", 4, folder.path().c_str()), 4u);  // a folder is no file
}

}  // namespace
