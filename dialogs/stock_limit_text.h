// The limit texts of the stock-limit dialog: how a typed or shown limit is cleaned before it is
// checked and stored, and how it is read as a number for the checks.
#pragma once

#include "platform/afx/cstring.h"

// White space trimmed at both ends, then every "," removed wherever it stands (the thousands
// separators of the display text): " 1,234.50 " gives "1234.50".
CString CleanLimitText(const CString& text);

// The value of the longest leading decimal number of `text`: optional sign, digits with an
// optional point and fraction (at least one digit, before or after the point), optional
// exponent ("e" or "E", optional sign, digits). No leading number gives 0. Hexadecimal, "inf"
// and "nan" are not numbers here ("0x10" reads as 0), and full-width digits are no digits.
// A number beyond the double range reads as infinity with its sign, one below it as zero.
// The process locale plays no part.
double ReadLimitNumber(const CString& text);
