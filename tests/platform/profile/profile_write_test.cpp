// Writing values: the file after each write, byte for byte.
#include <gtest/gtest.h>

#include <set>
#include <ostream>
#include <string>

#include "platform/win32/profile.h"
#include "temp_folder.h"

namespace {

// Drives WritePrivateProfileStringA against real files in a throwaway folder and compares the
// resulting bytes. A table of cases feeds one parameterized test: it writes the starting text,
// makes a single call, then compares the file and the folder listing. The tests after it make
// several calls on one file: values read back through the GetPrivateProfile functions, a chain of
// edits for each line-end style, and refused texts that must leave the file untouched. Files are
// put and read in binary mode, so CR and LF are compared exactly as stored.
struct WriteCase {
  const char* name;
  const char* before;  // nullptr: no file
  const char* section;
  const char* key;    // nullptr deletes the section
  const char* value;  // nullptr deletes the key
  const char* after;  // "<missing>": still no file
};

// Names the case instead of dumping its bytes.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

// Where old and new spacing meet, the file's blanks after '=' win and the value's leading ones are
// dropped, while its trailing ones stay: "k = 1" given "  x " becomes "k = x ". A new key goes
// right after the section's last key line, so z=3 lands before "; tail". Added lines take the
// file's line end, but existing lines keep theirs: "[A]\r" after CR LF lines stays as it is and is
// followed by "k=1\r\n".
const WriteCase kWriteCases[] = {
    {"creates_file", nullptr, "Goods", "Width", "120", "[Goods]\nWidth=120\n"},
    {"replaces_in_place_keeping_order_and_comments", "; settings\n[A]\nx=1\n; about y\ny=2\n\n[B]\nz=3\n", "A", "y",
     "20", "; settings\n[A]\nx=1\n; about y\ny=20\n\n[B]\nz=3\n"},
    {"replace_keeps_spelling_and_spacing", "[Goods]\n  Width = 1   \n", "GOODS", "width", "99",
     "[Goods]\n  Width = 99\n"},
    {"replace_drops_old_quotes", "[A]\nk=\"old\"\n", "A", "k", "new", "[A]\nk=new\n"},
    {"replace_drops_leading_blanks_of_value", "[A]\nk = 1\n", "A", "k", "  x ", "[A]\nk = x \n"},
    {"leading_blanks_of_value_do_not_pile_up", "[A]\nk= \"q\" \n", "A", "k", " \"q\" ", "[A]\nk= \"q\" \n"},
    {"new_key_after_last_key_line", "[A]\nx=1\n; tail\n\n[B]\ny=2\n", "A", "z", "3",
     "[A]\nx=1\nz=3\n; tail\n\n[B]\ny=2\n"},
    {"new_key_in_section_without_keys", "[A]\n\n[B]\n", "A", "k", "v", "[A]\nk=v\n\n[B]\n"},
    {"new_key_after_unterminated_last_line", "[A]\nx=1", "A", "y", "2", "[A]\nx=1\ny=2\n"},
    {"new_section_appended", "[A]\nx=1\n", "B", "y", "2", "[A]\nx=1\n[B]\ny=2\n"},
    {"new_section_after_unterminated_last_line", "[A]\nx=1", "B", "y", "2", "[A]\nx=1\n[B]\ny=2\n"},
    {"crlf_kept_on_replace", "[A]\r\nx=1\r\n", "A", "x", "5", "[A]\r\nx=5\r\n"},
    {"crlf_kept_on_new_key", "[A]\r\nx=1\r\n[B]\r\n", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n[B]\r\n"},
    {"crlf_kept_on_new_section", "[A]\r\nx=1\r\n", "B", "y", "2", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
    {"bytes_above_7f_written_unchanged", nullptr, "\xC9\xE8\xD6\xC3", "\xBF\xED", "\xD6\xD0\x80\xFF",
     "[\xC9\xE8\xD6\xC3]\n\xBF\xED=\xD6\xD0\x80\xFF\n"},
    {"gbk_trail_byte_does_not_fold", "[\x81\x41]\nk=1\n", "\x81\x61", "k", "2", "[\x81\x41]\nk=1\n[\x81\x61]\nk=2\n"},
    {"null_value_deletes_key", "[A]\nx=1\ny=2\n", "A", "X", nullptr, "[A]\ny=2\n"},
    {"null_key_deletes_section", "; top\n[A]\nx=1\n; c\n[B]\ny=2\n", "a", nullptr, nullptr, "; top\n[B]\ny=2\n"},
    {"deleting_missing_key_keeps_file", "[A]\nx=1", "A", "z", nullptr, "[A]\nx=1"},
    {"deleting_in_missing_file_creates_nothing", nullptr, "A", nullptr, nullptr, "<missing>"},
    {"deleting_key_in_missing_file_creates_nothing", nullptr, "A", "k", nullptr, "<missing>"},
    {"cr_only_new_key_joins_its_section", "[A]\rx=1\r[B]\r", "A", "y", "2", "[A]\rx=1\ry=2\r[B]\r"},
    {"cr_only_replace_in_place", "[A]\rx=1\r", "a", "X", "5", "[A]\rx=5\r"},
    {"cr_cr_lf_kept_on_new_key", "[A]\r\r\nx=1\r\r\n", "A", "y", "2", "[A]\r\r\nx=1\r\r\ny=2\r\r\n"},
    {"section_line_ending_in_cr_at_end", "[Z]\r\nz=1\r\n[A]\r", "A", "k", "1", "[Z]\r\nz=1\r\n[A]\rk=1\r\n"},
    {"byte_order_mark_kept_on_replace", "\xEF\xBB\xBF[SelectGoods]\nk=1\n", "SelectGoods", "k", "2",
     "\xEF\xBB\xBF[SelectGoods]\nk=2\n"},
    {"byte_order_mark_kept_on_deleting_first_section", "\xEF\xBB\xBF[S]\nk=1\n[T]\nj=2\n", "S", nullptr, nullptr,
     "\xEF\xBB\xBF[T]\nj=2\n"},
};

// Googletest builds a new fixture for each case, so each starts in an empty folder and the same
// file name can serve them all.
class ProfileWrite : public ::testing::TestWithParam<WriteCase> {
 protected:
  TempFolder folder_;
};

TEST_P(ProfileWrite, LeavesExpectedFile) {
  const WriteCase& c = GetParam();
  // A null text must skip Put, because putting even an empty text would create the file and the
  // "<missing>" cases could no longer tell whether the call had created it.
  if (c.before) folder_.Put("w.ini", c.before);
  // Success is expected in every row, also where a deletion finds no key, section or file to
  // remove.
  EXPECT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, (folder_ / "w.ini").c_str()));
  EXPECT_EQ(folder_.Read("w.ini"), c.after);
  // Nothing beside the file itself: no lock file, no temporary file.
  for (const std::string& entry : folder_.Entries()) EXPECT_EQ(entry, "w.ini") << "left behind: " << entry;
}

// The case name becomes part of the test name, so names in the table must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileWrite, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileWriteRoundTrip, IntegersAndBytesReadBackAsWritten) {
  TempFolder folder;
  std::string path = folder / "r.ini";
  ASSERT_TRUE(WritePrivateProfileStringA("Grid", "Minus", "-3", path.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("Grid", "Zero", "0", path.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("\xC9\xE8", "\xBF\xED", "\xD6\xD0\x5C\x80", path.c_str()));
  // The int reader returns an unsigned value, so -3 arrives as 4294967293 with a 32-bit UINT. The
  // default 7 differs from both stored numbers, so a key that was not found would show.
  EXPECT_EQ(GetPrivateProfileIntA("Grid", "Minus", 7, path.c_str()), static_cast<UINT>(-3));
  EXPECT_EQ(GetPrivateProfileIntA("Grid", "Zero", 7, path.c_str()), 0u);
  char buffer[16];
  // The returned length leaves out the terminating zero: 2 for "-3", and 4 for the four bytes read
  // below.
  EXPECT_EQ(GetPrivateProfileStringA("Grid", "Minus", "", buffer, sizeof buffer, path.c_str()), 2u);
  EXPECT_STREQ(buffer, "-3");
  EXPECT_EQ(GetPrivateProfileStringA("\xC9\xE8", "\xBF\xED", "", buffer, sizeof buffer, path.c_str()), 4u);
  EXPECT_STREQ(buffer, "\xD6\xD0\x5C\x80");
  EXPECT_EQ(folder.Read("r.ini"), "[Grid]\nMinus=-3\nZero=0\n[\xC9\xE8]\n\xBF\xED=\xD6\xD0\x5C\x80\n");
}

// Every kind of edit on files of each line-end style: the writer splits lines as the reader does
// and gives new lines the file's own line end.
TEST(ProfileWriteLineEnds, EditsKeepEachStyleAndReadBack) {
  for (const std::string eol : {"\n", "\r\n", "\r", "\r\r\n"}) {
    SCOPED_TRACE(eol == "\n" ? "LF" : eol == "\r\n" ? "CR LF" : eol == "\r" ? "CR" : "CR CR LF");
    TempFolder folder;
    const std::string path = folder / "e.ini";
    // The edits build on each other: x is replaced, z goes in after it, deleting y takes away the
    // unterminated last line, and C is then appended behind a bare [B].
    folder.Put("e.ini", "[A]" + eol + "x=1" + eol + "[B]" + eol + "y=2");  // last line without its end
    EXPECT_TRUE(WritePrivateProfileStringA("A", "x", "5", path.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("A", "z", "3", path.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("B", "y", nullptr, path.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("C", "w", "4", path.c_str()));
    EXPECT_EQ(folder.Read("e.ini"), "[A]" + eol + "x=5" + eol + "z=3" + eol + "[B]" + eol + "[C]" + eol + "w=4" + eol);
    EXPECT_EQ(GetPrivateProfileIntA("A", "x", -1, path.c_str()), 5u);
    EXPECT_EQ(GetPrivateProfileIntA("A", "z", -1, path.c_str()), 3u);
    // The default coming back, converted to unsigned, shows that y is gone.
    EXPECT_EQ(GetPrivateProfileIntA("B", "y", -1, path.c_str()), static_cast<UINT>(-1));
    EXPECT_EQ(GetPrivateProfileIntA("C", "w", -1, path.c_str()), 4u);
  }
}

// Texts that would read back as something else are refused, and the file stays as it was.
TEST(ProfileWriteRefused, TextsThatCannotReadBackFailAndKeepFile) {
  struct Refused {
    const char* section;
    const char* key;
    const char* value;
  };
  // Written out, "k=j" with "v" would read back as key k with value "j=v", ";k" as a comment and
  // "[k" as a section line. In "\xD6\xD0\xCE" the first two bytes form a pair, which leaves the
  // last one open.
  const Refused cases[] = {
      {"A", "k", "one\ntwo"}, {"A", "k", "one\rtwo"}, {"A", "k\n[B]", "v"}, {"A", "k=j", "v"},
      {"A", ";k", "v"},       {"A", "[k", "v"},       {"A]", "k", "v"},     {nullptr, "k", "v"},
      // A name ending in the first byte of a two-byte character: its pair would take the ']' or
      // the '=' that follows.
      {"S\x81", "k", "v"},    {"S\x81 ", "k", "v"},   {"A", "k\x81", "v"},  {"\xD6\xD0\xCE", "k", "v"},
  };
  // One file serves all the cases, since each must leave it as it found it.
  TempFolder folder;
  const std::string before = "[A]\nk=old\n";
  folder.Put("f.ini", before);
  for (const Refused& c : cases) {
    // Only the section may be null in this table; a null key or value would break this string
    // concatenation.
    SCOPED_TRACE(std::string(c.section ? c.section : "(null)") + " / " + c.key + " / " + c.value);
    EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, (folder / "f.ini").c_str()));
    EXPECT_EQ(folder.Read("f.ini"), before);
  }
  EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "v", nullptr));
  EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "v", ""));
}

}  // namespace
