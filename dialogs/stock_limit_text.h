// The limit texts of the stock-limit dialog: how a typed or shown limit is cleaned before it is
// checked and stored, and how it is read as a number for the checks.
#pragma once

#include "platform/afx/cstring.h"
#include "platform/com/decimal.h"

// White space trimmed at both ends, then every "," removed wherever it stands (the thousands
// separators of the display text): " 1,234.50 " gives "1234.50".
CString CleanLimitText(const CString& text);

// The value of the longest leading decimal number of `text`, after any leading white space
// (skipped, as the book's conversion of a stored text skips it): optional sign, digits with an
// optional point and fraction (at least one digit, before or after the point), optional
// exponent ("e" or "E", optional sign, digits). No leading number gives 0. Hexadecimal, "inf"
// and "nan" are not numbers here ("0x10" reads as 0), and full-width digits are no digits.
// A number beyond the double range reads as infinity with its sign, one below it as zero.
// The process locale plays no part.
double ReadLimitNumber(const CString& text);

// A cleaned limit as the checks compare it: the leading number that ReadLimitNumber reads,
// rounded to `scale` digits after the point half away from zero, as the book rounds the text it
// stores ("1.001" at scale 2 is 1.00); a negative scale keeps the number's own digits. So the
// checks see the values the book will hold. A number beyond the decimal type, which the book
// refuses, is compared by its double.
class LimitNumber {
 public:
  LimitNumber(const CString& cleaned, int scale);

  bool IsZero() const;
  bool IsGreaterThan(const LimitNumber& other) const;

 private:
  double AsDouble() const;

  DECIMAL m_decimal;
  bool m_bDecimal = false;  // m_decimal holds the value
  double m_dValue = 0;      // the unrounded value
};
