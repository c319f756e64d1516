// Cleaning a limit text and reading its leading number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dialogs/stock_limit_text.h"

namespace {

TEST(StockLimitText, CleaningTrimsWhiteSpaceAndDropsEveryComma) {
  const struct {
    const char* text;
    const char* cleaned;
  } cases[] = {
      {" 0 ", "0"},
      {"\t1,234.50\r\n", "1234.50"},
      {"1,,0,0,0", "1000"},
      {", 5 ,", " 5 "},  // the commas go after the trimming: inner spaces stay
      {"   ", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CleanLimitText(c.text), c.cleaned);
  }
  // A Chinese character keeps both bytes, also next to a comma.
  EXPECT_EQ(CleanLimitText(CString::FromUtf8("五,十")), CString::FromUtf8("五十"));
}

TEST(StockLimitText, TheLongestLeadingDecimalNumberGivesTheValue) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"5", 5},
      {".5", 0.5},
      {"5.", 5},
      {"-.5x", -0.5},
      {"1e", 1},      // an exponent without digits is not part of the number
      {"1e+", 1},
      {"2E-1", 0.2},
      {"1.e3", 1000},
      {"+5", 5},
      {"-12.5abc", -12.5},
      {"0x10", 0},     // no hexadecimal: the number is the "0"
      {"inf", 0},      // nor infinity or nan by name
      {"nan", 0},
      {"-infinity", 0},
      {"1e400", inf},  // beyond the double range: infinity
      {"-1e400", -inf},
      {"1e-400", 0},
      {"abc", 0},
      {"", 0},
      {".", 0},
      {"+", 0},
      {"-.e5", 0},
      {" 5", 0},       // the text is cleaned first; a leading blank is no number
      {"1234.50", 1234.5},
      {"3 4", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadLimitNumber(c.text), c.value);
  }
  // Full-width digits are no digits.
  EXPECT_EQ(ReadLimitNumber(CString::FromUtf8("１２")), 0);
  EXPECT_EQ(ReadLimitNumber(CString::FromUtf8("3５")), 3);
}

TEST(StockLimitText, MinusZeroIsZero) {
  const double value = ReadLimitNumber("-0");
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(std::signbit(value));
}

}  // namespace
