/*
 * Tests a byte string class for code page 936 text. Lengths and cut positions count bytes, while
 * searches, replacements and case changes treat a two-byte character as one unit, so a trail byte
 * that equals a letter is not matched. Editing calls change the string in place, and Replace and
 * Remove return how many matches they handled.
 */
#include <gtest/gtest.h>

#include "platform/afx/cstring.h"

namespace {

// 0xB0 0x41 is a two-byte character whose trail byte is the letter 'A'.
const std::string kTrailA = "\xB0\x41";

TEST(CString, CutsCountBytes) {
  // Two bytes for each Chinese character plus two letters make 6; counts out of range are clamped
  // below.
  const CString s = GBK("货物ab");
  EXPECT_EQ(s.GetLength(), 6);
  EXPECT_EQ(s.Left(2), GBK("货"));
  EXPECT_EQ(s.Mid(4), "ab");
  EXPECT_EQ(s.Mid(2, 2), GBK("物"));
  EXPECT_EQ(s.Right(1), "b");
  EXPECT_EQ(s.Left(99), s);
  EXPECT_EQ(s.Mid(99), "");
  EXPECT_EQ(s.Right(-1), "");
}

TEST(CString, SearchesAndCaseChangesStepOverTwoByteCharacters) {
  CString s(kTrailA + "A");
  // The bytes are B0 41 41: index 1 also holds 'A' but belongs to the first character.
  EXPECT_EQ(s.Find('A'), 2);
  EXPECT_EQ(s.ReverseFind('A'), 2);
  EXPECT_EQ(s.Find("A", 0), 2);
  s.MakeLower();
  EXPECT_EQ(s, CString(kTrailA + "a"));
  CString r(kTrailA + "A");
  EXPECT_EQ(r.Replace('A', 'x'), 1);
  EXPECT_EQ(r, CString(kTrailA + "x"));
  CString rm(kTrailA + "A,A");
  EXPECT_EQ(rm.Remove('A'), 2);
  EXPECT_EQ(rm, CString(kTrailA + ","));
}

TEST(CString, TrimRemoveReplace) {
  CString s(" \t1,234.50 \r\n");
  s.Trim();
  EXPECT_EQ(s, "1,234.50");
  EXPECT_EQ(s.Remove(','), 1);
  EXPECT_EQ(s, "1234.50");
  CString q("it's o'k");
  EXPECT_EQ(q.Replace("'", "''"), 2);
  EXPECT_EQ(q, "it''s o''k");
  CString t("xxabcxx");
  t.Trim("x");
  EXPECT_EQ(t, "abc");
  CString d("abcdef");
  d.Delete(1, 2);
  d.Insert(0, '-');
  EXPECT_EQ(d, "-adef");
}

TEST(CString, FormatAcceptsCStringArgumentsAndItself) {
  CString s("ab");
  // s is both argument and target, so its old text must survive until the result is complete. 2.25
  // is an exact half in binary and prints as 2.2, padded to 002.2.
  s.Format("%s-%d-%05.1f-%s", s, -3, 2.25, std::string("z"));
  EXPECT_EQ(s, "ab--3-002.2-z");
  CString longText;
  longText.Format("%0300d", 7);
  EXPECT_EQ(longText.GetLength(), 300);
  EXPECT_EQ(longText.Right(2), "07");
  s.AppendFormat("%s", s);
  EXPECT_EQ(s, "ab--3-002.2-zab--3-002.2-z");
}

TEST(CString, CompareAndBuffer) {
  EXPECT_EQ(CString("Kornval").Compare("kornval"), -1);
  EXPECT_EQ(CString("Kornval").CompareNoCase("KORNVAL"), 0);
  EXPECT_TRUE(CString("a") < CString("b"));
  CString b;
  // GetBuffer(10) leaves room for 10 characters and the terminator, hence 11; ReleaseBuffer then
  // sets the length from the terminator.
  std::snprintf(b.GetBuffer(10), 11, "%s", "hello");
  b.ReleaseBuffer();
  EXPECT_EQ(b, "hello");
  EXPECT_EQ(b.GetLength(), 5);
}

}  // namespace
