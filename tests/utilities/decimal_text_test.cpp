/*
 * Checks the display text of decimals, first from numbers built in memory and then from fields
 * read through a recordset. The in-memory tables go through the option combinations and the limits
 * of the type. The field test adds what only a stored value brings: NULL, conversion from other
 * types, and the errors raised for bad input.
 */
#include <gtest/gtest.h>

#include "tests/support/book_file.h"
#include "tests/support/connection.h"
#include "utilities/decimal_text.h"

namespace {

// Builds the value magnitude / 10^scale, so 123456 with scale 2 is 1234.56. The check inside is an
// EXPECT because an ASSERT can't be used in a function that returns a value.
DECIMAL Number(com::Magnitude magnitude, int scale, bool negative = false) {
  DECIMAL d;
  EXPECT_TRUE(com::MakeDecimal(magnitude, scale, negative, d));
  return d;
}

// The options keep the stored scale and its zeros and group by three. For magnitude 5 with scale 2
// the single digit is padded to three, "005", and the point goes in before the last two: "0.05".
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

// Cutting comes before trimming, and neither touches the whole part: 100.00 trims to "100", while
// 1000 with scale 0 has no point and keeps its zeros. The sign comes from the number, not from the
// digits left, so -0.004 cut to two decimals is "-0.00".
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

// The greatest magnitude has 29 digits and exceeds 64 bits, so it is written in two parts,
// 7922816251 and then 4264337593543950335. A zero lost at the start of the lower part or a wrong
// split would show here.
TEST(DecimalToText, GreatestMagnitudeKeepsAllDigits) {
  EXPECT_EQ(DecimalToText(Number(com::kMaxMagnitude, 0), -1, false, false), "79228162514264337593543950335");
  EXPECT_EQ(DecimalToText(Number(com::kMaxMagnitude, 28), -1, false, true), "7.9228162514264337593543950335");
  DECIMAL anySign = Number(7, 0);
  anySign.sign = 1;  // any non-zero sign byte means negative
  EXPECT_EQ(DecimalToText(anySign, -1, false, true), "-7");
}

// The display text of a field read from a real book: NULL, the stored scale, the options, and
// values of other stored types (an integer, reals below the smallest decimal).
TEST(GetFieldDecimalText, ReadsTheFieldOfTheCurrentRow) {
  kvtest::BookFile book;
  // Column v declares no type, so each row keeps the type of its literal. Column de declares scale
  // 2, which is why 1234.5 reads back as "1,234.50" while 0.125 in v keeps three digits.
  book.Exec("CREATE TABLE T (k INTEGER PRIMARY KEY, v);"
            "INSERT INTO T VALUES (1, NULL), (2, 1234567), (3, 1e-40), (4, 0.125), (5, -0.5);"
            "CREATE TABLE D (k INTEGER PRIMARY KEY, de DECIMAL(18,2));"
            "INSERT INTO D VALUES (1, 1234.5), (2, NULL), (3, 0), (4, -1000);");
  _ConnectionPtr connection = kvtest::Connect(book.path());
  struct Case {
    const char* sql;
    const char* field;
    short decimals;
    bool trim;
    bool thousands;
    const char* text;
  } cases[] = {
      {"SELECT * FROM D WHERE k=1", "de", -1, false, true, "1,234.50"},
      {"SELECT * FROM D WHERE k=1", "de", 0, false, false, "1234"},
      {"SELECT * FROM D WHERE k=1", "de", 1, false, true, "1,234.5"},
      {"SELECT * FROM D WHERE k=1", "de", -1, true, true, "1,234.5"},
      {"SELECT * FROM D WHERE k=2", "de", -1, false, true, ""},
      {"SELECT * FROM D WHERE k=2", "de", 2, true, false, ""},
      {"SELECT * FROM D WHERE k=3", "de", -1, false, true, "0.00"},
      {"SELECT * FROM D WHERE k=3", "de", -1, true, true, "0"},
      {"SELECT * FROM D WHERE k=4", "de", -1, true, true, "-1,000"},
      {"SELECT * FROM T WHERE k=1", "v", -1, false, true, ""},
      {"SELECT * FROM T WHERE k=2", "v", -1, false, true, "1,234,567"},
      {"SELECT * FROM T WHERE k=3", "v", -1, true, true, "0"},
      {"SELECT * FROM T WHERE k=3", "v", 2, false, true, "0.00"},
      {"SELECT * FROM T WHERE k=4", "v", -1, false, true, "0.125"},
      {"SELECT * FROM T WHERE k=5", "v", 2, false, true, "-0.50"},
  };
  // A NULL gives the empty text whatever the options are, so even two fixed decimals don't turn it
  // into "0.00".
  for (const Case& c : cases) {
    _RecordsetPtr set;
    set.CreateInstance("ADODB.Recordset");
    set->Open(c.sql, connection, adOpenStatic, adLockOptimistic, adCmdText);
    EXPECT_EQ(GetFieldDecimalText(set, c.field, c.decimals, c.trim, c.thousands), c.text)
        << c.sql << " " << c.decimals << c.trim << c.thousands;
  }
  _RecordsetPtr set;
  set.CreateInstance("ADODB.Recordset");
  set->Open("SELECT 'abc' AS v", connection, adOpenStatic, adLockOptimistic, adCmdText);
  try {
    GetFieldDecimalText(set, "v", -1, false, true);
    // Reached only when nothing was raised; without it a call that returned normally would pass
    // unnoticed.
    ADD_FAILURE() << "a text that is no number must raise";
  } catch (const _com_error& e) {
    // DISP_E_TYPEMISMATCH, raised by the conversion to DECIMAL.
    EXPECT_EQ(static_cast<DWORD>(e.Error()), 0x80020005u);
  }
  _RecordsetPtr empty;
  try {
    GetFieldDecimalText(empty, "v", -1, false, true);
    ADD_FAILURE() << "an empty slot must raise";
  } catch (const _com_error& e) {
    // E_POINTER: the smart pointer raises it when it is used while holding no recordset.
    EXPECT_EQ(static_cast<DWORD>(e.Error()), 0x80004003u);
  }
}

}  // namespace
