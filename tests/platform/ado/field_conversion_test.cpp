// The conversions under GetCollect and PutCollect that a whole book cannot easily show: declared
// types, decimal texts, the quick path for doubles, connection strings.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/ado/column_type.h"
#include "platform/ado/connection_string.h"
#include "platform/ado/field_value.h"
#include "tests/platform/ado/ado_fixture.h"

namespace adotest {
namespace {

using ado::detail::ColumnKind;

// A declared type becomes Decimal only when it ends in usable digits. A missing precision,
// trailing words, or 40 digits, which are more than the 96-bit magnitude of a DECIMAL holds, make
// it Numeric, and scale and precision then stay 0. DATETIME is Numeric too, as in SQLite's own
// affinity rules.
TEST(DeclaredType, KindPrecisionAndScale) {
  struct Case {
    const char* declared;
    ColumnKind kind;
    int scale;
    int precision;
  } cases[] = {
      {"DECIMAL(18,2)", ColumnKind::Decimal, 2, 18},
      {"numeric ( 10 , 4 )", ColumnKind::Decimal, 4, 10},
      {"Decimal(9)", ColumnKind::Decimal, 0, 9},
      {"DECIMAL", ColumnKind::Numeric, 0, 0},
      {"DECIMAL(40,30)", ColumnKind::Numeric, 0, 0},
      {"DECIMAL(18,2) NOT", ColumnKind::Numeric, 0, 0},
      {"INTEGER", ColumnKind::Integer, 0, 0},
      {"BIGINT", ColumnKind::Integer, 0, 0},
      {"VARCHAR(20)", ColumnKind::Text, 0, 0},
      {"TEXT", ColumnKind::Text, 0, 0},
      {"DOUBLE PRECISION", ColumnKind::Real, 0, 0},
      {"BLOB", ColumnKind::Untyped, 0, 0},
      {"", ColumnKind::Untyped, 0, 0},
      {"DATETIME", ColumnKind::Numeric, 0, 0},
  };
  for (const Case& c : cases) {
    const ado::detail::ColumnType t = ado::detail::ClassifyDeclaredType(c.declared);
    EXPECT_EQ(t.kind, c.kind) << c.declared;
    EXPECT_EQ(t.scale, c.scale) << c.declared;
    EXPECT_EQ(t.precision, c.precision) << c.declared;
  }
  // SQLite reports a null declared type for a result column that is an expression, so null must be
  // accepted like the empty text.
  EXPECT_EQ(ado::detail::ClassifyDeclaredType(nullptr).kind, ColumnKind::Untyped);
}

TEST(DecimalField, StoredTextIsParsedAndRoundedHalfAwayFromZero) {
  const ado::detail::ColumnType money{ColumnKind::Decimal, 2};
  struct Case {
    const char* text;
    // Counted in units of the last decimal place, without the sign: at scale 2, 12 is 1200.
    unsigned long long magnitude;
    bool negative;
  } cases[] = {{"1.005", 101, false}, {"-1.005", 101, true}, {"12", 1200, false}, {" 3.1 ", 310, false}};
  // 1.005 is 100.5 hundredths and rounds to 101. The nearest double lies just below 1.005, so a
  // detour through its exact binary value would give 100.
  for (const Case& c : cases) {
    const ado::detail::ValueView stored{ado::detail::CellType::Text, 0, 0, c.text};
    const _variant_t v = ado::detail::ReadField(stored, money, "de");
    ASSERT_EQ(v.vt, VT_DECIMAL) << c.text;
    EXPECT_EQ(static_cast<unsigned long long>(com::MagnitudeOf(v.DecimalValue())), c.magnitude) << c.text;
    EXPECT_EQ(v.DecimalValue().scale, 2) << c.text;
    EXPECT_EQ(v.DecimalValue().sign != 0, c.negative) << c.text;
  }
  // At scale 12 this needs a magnitude of 9e30, but 96 bits end near 7.9e28: the read must raise
  // DISP_E_OVERFLOW, not wrap.
  const ado::detail::ValueView huge{ado::detail::CellType::Integer, 9000000000000000000LL, 0, {}};
  EXPECT_EQ(Code(Raised([&] { ado::detail::ReadField(huge, {ColumnKind::Decimal, 12}, "de"); })), 0x8002000Au);
}

// The quick path must give exactly what the general conversion gives, ties and fallbacks included.
TEST(DecimalField, QuickDoublePathAgreesWithTheGeneralConversion) {
  // The fixed seed repeats the same values on each run, so a failure can be reproduced.
  std::mt19937_64 random(20240601);
  // 0.125 at scale 2 and 2.5 at scale 0 are exact ties; 1.005 and 2.675 only look like ties, as
  // their doubles lie slightly off.
  std::vector<double> values = {0.0, -0.0, 0.125, 2.5, -2.5, 1.005, 2.675, 1e15, 123456789.125, 1e300, -1e-300,
                                std::nan(""), 0x1p50 / 100, 0x1p50 / 100 + 0.5};
  for (int i = 0; i < 20000; ++i) {
    const long long cents = static_cast<long long>(random() % 2000000000000ULL) - 1000000000000LL;
    values.push_back(static_cast<double>(cents) / 100.0);
    // Three decimals put values at the rounding edge of scale 2: 1005 / 1000 is 1.005.
    values.push_back(static_cast<double>(cents) / 1000.0);
    // The shift leaves 53 bits, which a double holds exactly; the remainder is cast before the
    // minus because negating it unsigned would wrap.
    values.push_back(std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 80)));
  }
  int compared = 0;
  for (double v : values)
    for (int scale : {0, 1, 2, 4, 8, 15, 16}) {
      DECIMAL quick{}, general{};
      const bool quickOk = ado::detail::DecimalFromStoredDouble(v, scale, quick);
      const bool generalOk = com::DecimalFromDouble(v, scale, general);
      ASSERT_EQ(quickOk, generalOk) << v << " scale " << scale;
      if (!generalOk) continue;
      // Scale and sign are compared as well as magnitude, since 25 at scale 1 and 250 at scale 2
      // are the same number.
      ASSERT_TRUE(com::MagnitudeOf(quick) == com::MagnitudeOf(general) && quick.scale == general.scale &&
                  quick.sign == general.sign)
          << v << " scale " << scale << ": " << com::DecimalToScaledText(quick) << " vs "
          << com::DecimalToScaledText(general);
      ++compared;
    }
  // 60,014 values at 7 scales make 420,098 pairs. The floor keeps the test from passing because
  // both conversions refuse nearly everything.
  EXPECT_GT(compared, 300000);
}

// Text without a key is taken whole as the path. Otherwise the key matches in any letter case,
// outer blanks are dropped and inner ones kept, and quotes protect a semicolon. An empty source
// counts as none.
TEST(ConnectionString, DataSourcePath) {
  struct Case {
    const char* text;
    const char* path;  // nullptr: none
  } cases[] = {
      {"/books/a.db", "/books/a.db"},
      {"  /books/a.db ", "/books/a.db"},
      {"Data Source=/books/a.db", "/books/a.db"},
      {"Provider=Ours;data SOURCE = /books/a b.db ;Mode=Read", "/books/a b.db"},
      {"Data Source=\"/books/x;y.db\";Mode=Read", "/books/x;y.db"},
      {"Provider=Ours;;Data Source='/b.db'", "/b.db"},
      {"Provider=Ours", nullptr},
      {"Data Source=", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const auto path = ado::detail::DataSourcePath(c.text);
    if (c.path) {
      // Stops here on a missing path, because the next line dereferences the optional.
      ASSERT_TRUE(path.has_value()) << c.text;
      EXPECT_EQ(*path, c.path) << c.text;
    } else {
      EXPECT_FALSE(path.has_value()) << c.text;
    }
  }
}

}  // namespace
}  // namespace adotest
