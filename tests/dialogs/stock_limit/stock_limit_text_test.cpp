// Cleaning a limit text and reading its leading number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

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
      {"1e", 1},  // an exponent without digits is not part of the number
      {"1e+", 1},
      {"2E-1", 0.2},
      {"1.e3", 1000},
      {"+5", 5},
      {"-12.5abc", -12.5},
      {"0x10", 0},  // no hexadecimal: the number is the "0"
      {"inf", 0},   // nor infinity or nan by name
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
      {" 5", 5},  // a blank left where a comma stood is skipped, as the book skips it
      {"\t-5", -5},
      {"- 5", 0},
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

// The checks compare the values the book will hold: rounded to the column's scale half away
// from zero, exactly also beyond a double's digits, by their doubles beyond the decimal type.
TEST(StockLimitText, LimitsAreComparedAsTheBookWillHoldThem) {
  const struct {
    const char* a;
    const char* b;
    int scale;
    bool aGreater;
    bool bGreater;
  } pairs[] = {
      {"1.001", "1", 2, false, false},
      {"1.001", "1", -1, true, false},  // no scale: the number's own digits
      {"1.005", "1.004", 2, true, false},
      {"-1.005", "-1.004", 2, false, true},
      {"-0.004", "0", 2, false, false},  // both 0.00
      {"0.5", "0.4", 0, true, false},
      {"9999999999999999.99", "9999999999999999.98", 2, true, false},  // one double for both
      {"-3", "-30", 2, true, false},
      {" 7", "6", 2, true, false},
      {"1e30", "5", 2, true, false},  // beyond the decimal type
      {"5", "1e400", 2, false, true},
      {"abc", "0", 2, false, false},
  };
  for (const auto& c : pairs) {
    SCOPED_TRACE(std::string(c.a) + " and " + c.b + " at scale " + std::to_string(c.scale));
    const LimitNumber a(c.a, c.scale), b(c.b, c.scale);
    EXPECT_EQ(a.IsGreaterThan(b), c.aGreater);
    EXPECT_EQ(b.IsGreaterThan(a), c.bGreater);
  }
  EXPECT_TRUE(LimitNumber("1.01", 2).IsGreaterThan(LimitNumber("1.004", 3))) << "two scales";

  const struct {
    const char* text;
    int scale;
    bool zero;
  } zeros[] = {
      {"0.001", 2, true}, {"0.001", -1, false}, {"-0.004", 2, true}, {"0.005", 2, false}, {"abc", 2, true},
      {"", 2, true},      {"1e-400", 2, true},  {"1e400", 2, false}, {"0.4", 0, true},    {"0.5", 0, false},
  };
  for (const auto& c : zeros) EXPECT_EQ(LimitNumber(c.text, c.scale).IsZero(), c.zero) << c.text << " " << c.scale;
}

TEST(StockLimitText, MinusZeroIsZero) {
  const double value = ReadLimitNumber("-0");
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(std::signbit(value));
}

}  // namespace
