#include <gtest/gtest.h>

#include "utilities/decimal_text.h"

namespace {

DECIMAL Number(com::Magnitude magnitude, int scale, bool negative = false) {
  DECIMAL d;
  EXPECT_TRUE(com::MakeDecimal(magnitude, scale, negative, d));
  return d;
}

TEST(DecimalToText, WithTheOptionsOfEveryCaller) {
  struct Case {
    com::Magnitude magnitude;
    int scale;
    bool negative;
    const char* text;
  } cases[] = {
      {0, 0, false, "0"},
      {0, 2, false, "0.00"},
      {5, 2, false, "0.05"},
      {1234567, 0, false, "1,234,567"},
      {123456, 2, false, "1,234.56"},
      {100, 3, false, "0.100"},
      {1000000000, 4, true, "-100,000.0000"},
      {10000, 0, false, "10,000"},
      {100000000, 0, false, "100,000,000"},
      {1000, 0, false, "1,000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecimalToText(Number(c.magnitude, c.scale, c.negative), -1, false, true), c.text) << c.text;
}

TEST(DecimalToText, WithOtherOptions) {
  struct Case {
    com::Magnitude magnitude;
    int scale;
    bool negative;
    short decimals;
    bool trim;
    bool thousands;
    const char* text;
  } cases[] = {
      {123456, 2, false, 0, false, true, "1,234"},
      {123456, 2, false, 1, false, false, "1234.5"},
      {12, 0, false, 2, false, false, "12.00"},
      {15, 1, false, 3, false, false, "1.500"},
      {123450, 4, false, -1, true, false, "12.345"},
      {10000, 2, false, -1, true, true, "100"},
      {1000, 0, false, -1, true, false, "1000"},
      {4, 3, true, 2, false, false, "-0.00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecimalToText(Number(c.magnitude, c.scale, c.negative), c.decimals, c.trim, c.thousands), c.text)
        << c.text;
}

TEST(DecimalToText, GreatestMagnitudeKeepsAllDigits) {
  EXPECT_EQ(DecimalToText(Number(com::kMaxMagnitude, 0), -1, false, false), "79228162514264337593543950335");
  EXPECT_EQ(DecimalToText(Number(com::kMaxMagnitude, 28), -1, false, true), "7.9228162514264337593543950335");
  DECIMAL anySign = Number(7, 0);
  anySign.sign = 1;  // any non-zero sign byte means negative
  EXPECT_EQ(DecimalToText(anySign, -1, false, true), "-7");
}

}  // namespace
