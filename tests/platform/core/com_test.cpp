/*
 * Exercises the COM helpers one layer at a time: the reference-counted pointer, the error texts,
 * the variant conversions and the decimal arithmetic. Most decimal tests take a text or a double
 * in and read the result back as magnitude, scale or text, so both directions are covered
 * together. Two pieces of state outlive a statement here: the probe's static record of releases,
 * which a test clears before indexing it, and the process locale, which one test changes and puts
 * back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "platform/com/com_error.h"
#include "platform/com/com_ptr.h"
#include "platform/com/variant.h"

namespace {

// Records every release and what the watched slot held at that moment.
struct Probe : com::RefCounted {
  Probe(int id, std::vector<int>* log, const _com_ptr_t<Probe>* slot) : id(id), log(log), slot(slot) {}
  // Runs when the last reference goes. The log is written through a plain pointer, so it must be
  // declared before the pointers that own the probe; a null slot simply records false.
  ~Probe() override {
    log->push_back(id);
    seenInSlot.push_back(slot && slot->GetInterfacePtr() == this);
  }
  int id;
  std::vector<int>* log;
  const _com_ptr_t<Probe>* slot;
  // Static because the probe itself is gone by the time the test reads what it saw.
  static inline std::vector<bool> seenInSlot;
};

TEST(ComPtr, AssigningTakesTheNewReferenceBeforeReleasingTheOld) {
  std::vector<int> log;
  _com_ptr_t<Probe> slot;
  slot = new Probe(1, &log, &slot);
  // From here index 0 belongs to probe 1 and index 1 to probe 2.
  Probe::seenInSlot.clear();
  slot = new Probe(2, &log, &slot);
  EXPECT_EQ(log, std::vector<int>{1});
  ASSERT_EQ(Probe::seenInSlot.size(), 1u);
  EXPECT_FALSE(Probe::seenInSlot[0]) << "slot already holds the new object when the old goes";
  slot = nullptr;
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
  EXPECT_FALSE(Probe::seenInSlot[1]) << "slot is empty before the object is released";
}

TEST(ComPtr, SharedReferencesKeepTheObject) {
  std::vector<int> log;
  _com_ptr_t<Probe> a(new Probe(7, &log, nullptr));
  {
    _com_ptr_t<Probe> b = a;
    // Emptying the first pointer must not destroy the probe: the copy still counts as a reference
    // until the block ends.
    a = nullptr;
    EXPECT_TRUE(log.empty());
  }
  EXPECT_EQ(log, std::vector<int>{7});
}

TEST(ComPtr, UseOfAnEmptySlotRaisesInvalidPointer) {
  _com_ptr_t<Probe> empty;
  try {
    (void)empty->id;
    FAIL();
  } catch (const _com_error& e) {
    // HRESULT is signed, so the code is cast before it is compared with an unsigned constant.
    // Unlike the use of an empty slot, a failed CreateInstance returns its code instead of
    // throwing.
    EXPECT_EQ(static_cast<DWORD>(e.Error()), 0x80004003u);
    EXPECT_TRUE(e.Description().empty());
  }
  EXPECT_EQ(empty.CreateInstance("No.Such.Class"), REGDB_E_CLASSNOTREG);
}

TEST(ComError, ErrorTextsAndFallbacks) {
  // Codes above 0x80040200 and up to 0x8004FFFF show their distance from that base: 0x80040205
  // gives 5, and 0x8004FFFF gives 0xFDFF, or 65023. The base itself and 0x80050000 get the
  // hexadecimal form, which is not padded.
  struct Case {
    DWORD code;
    const char* text;
  } cases[] = {
      {0x80040205u, "IDispatch error #5"},
      {0x80040200u, "Unknown error 0x80040200"},
      {0x8004FFFFu, "IDispatch error #65023"},
      {0x80050000u, "Unknown error 0x80050000"},
      {0x0000000Au, "Unknown error 0xA"},
  };
  for (const Case& c : cases) EXPECT_STREQ(_com_error(static_cast<HRESULT>(c.code)).ErrorMessage(), c.text);
  // Copied, since the temporary error object that supplies the text ends with this statement.
  const std::string known = _com_error(E_POINTER).ErrorMessage();
  EXPECT_FALSE(known.empty());
  EXPECT_NE(known.back(), '\n') << "trailing line break removed";
  EXPECT_NE(known.back(), '\r');
}

TEST(Variant, Conversions) {
  EXPECT_EQ(static_cast<long>(_variant_t(_bstr_t(" 42 "))), 42);
  EXPECT_EQ(static_cast<long>(_variant_t(2.5)), 2);  // half to even
  EXPECT_EQ(static_cast<long>(_variant_t(3.5)), 4);
  EXPECT_EQ(std::string(static_cast<_bstr_t>(_variant_t(123456))), "123456");
  EXPECT_EQ(std::string(static_cast<_bstr_t>(_variant_t(-1.5))), "-1.5");
  // The trailing zero survives: magnitude 123450 at scale 2, with the sign held apart.
  const DECIMAL d = _variant_t(_bstr_t("-1234.50"));
  EXPECT_EQ(com::MagnitudeOf(d), 123450u);
  EXPECT_EQ(d.scale, 2);
  EXPECT_NE(d.sign, 0);
  // Gives the code of the error raised, or 0 when nothing is thrown, so a conversion that wrongly
  // succeeds fails the comparison. Both returns need the same type for the lambda's result to be
  // deduced.
  auto code = [](auto f) {
    try {
      f();
    } catch (const _com_error& e) {
      return static_cast<DWORD>(e.Error());
    }
    return 0u;
  };
  EXPECT_EQ(code([] { (void)static_cast<long>(_variant_t::Null()); }), 0x80020005u);
  EXPECT_EQ(code([] { (void)static_cast<_bstr_t>(_variant_t::Null()); }), 0x80020005u);
  EXPECT_EQ(code([] { (void)static_cast<DECIMAL>(_variant_t("abc")); }), 0x80020005u);
  // 5e10 is a number but exceeds the int range, hence overflow and not the type mismatch above.
  EXPECT_EQ(code([] { (void)static_cast<int>(_variant_t(5e10)); }), 0x8002000Au);
}

TEST(Decimal, TextAndDoubleConversions) {
  DECIMAL d;
  ASSERT_TRUE(com::DecimalFromDouble(1234.5, 2, d));
  EXPECT_EQ(com::MagnitudeOf(d), 123450u);
  EXPECT_EQ(com::DecimalToScaledText(d), "1234.50");
  EXPECT_EQ(com::DecimalToPlainText(d), "1234.5");
  ASSERT_TRUE(com::DecimalFromText("79228162514264337593543950335", d));
  // The largest magnitude is 2^96 - 1; the next integer is refused.
  EXPECT_EQ(com::MagnitudeOf(d), com::kMaxMagnitude);
  EXPECT_FALSE(com::DecimalFromText("79228162514264337593543950336", d));
  ASSERT_TRUE(com::DecimalFromText("1.5e2", d));
  EXPECT_EQ(com::DecimalToPlainText(d), "150");
  EXPECT_FALSE(com::DecimalFromText("12abc", d));
  EXPECT_FALSE(com::DecimalFromText("", d));
  ASSERT_TRUE(com::DecimalFromText("0.125", d));
  // Half goes away from zero here, whereas the variant's conversion to an integer takes half to
  // even.
  ASSERT_TRUE(com::RescaleDecimal(d, 2));
  EXPECT_EQ(com::DecimalToScaledText(d), "0.13");
}

// Digits beyond 28 after the point or beyond 96 bits are dropped in one step, rounding half away
// from zero; a text below the smallest decimal is 0.
TEST(Decimal, TextsBeyondTheLimitsRoundOnce) {
  // Rounding 1.000…449 twice would go 449, 45, 5; once gives 4. For
  // 7922816251426433759354395033.55, keeping one place would round the magnitude to one above the
  // limit, so both places go and 33.55 becomes 34.
  struct Case {
    const char* text;
    const char* scaled;  // nullptr: refused
  } cases[] = {
      {"1e-30", "0.0000000000000000000000000000"},
      {"0.000000000000000000000000000000", "0.0000000000000000000000000000"},
      {"-1e-40", "-0.0000000000000000000000000000"},
      {"1.000000000000000000000000000449", "1.0000000000000000000000000004"},
      {"1.000000000000000000000000000050", "1.0000000000000000000000000001"},
      {"0.99999999999999999999999999995", "1.0000000000000000000000000000"},
      {"7922816251426433759354395033.55", "7922816251426433759354395034"},
      {"79228162514264337593543950335.4", "79228162514264337593543950335"},
      {"79228162514264337593543950335.5", nullptr},
      {"1e29", nullptr},
      {"12.5e-1", "1.25"},
  };
  for (const Case& c : cases) {
    DECIMAL d;
    const bool ok = com::DecimalFromText(c.text, d);
    ASSERT_EQ(ok, c.scaled != nullptr) << c.text;
    // The decimal starts uninitialised and is read only after a successful conversion.
    if (ok) {
      EXPECT_EQ(com::DecimalToScaledText(d), c.scaled) << c.text;
    }
  }
  // The scale applies to the text's own digits: rounding 0.00499… to 0.005 first would end at
  // 0.01. Missing places are filled with zeros, so the largest magnitude has no room for even one.
  struct AtScale {
    const char* text;
    int scale;
    const char* scaled;
  } atScale[] = {
      {"0.00499999999999999999999999999999", 2, "0.00"},
      {"0.005", 2, "0.01"},
      {"-0.125", 2, "-0.13"},
      {"1e-40", 2, "0.00"},
      {"12", 3, "12.000"},
      {"79228162514264337593543950335", 1, nullptr},
  };
  for (const AtScale& c : atScale) {
    DECIMAL d;
    const bool ok = com::DecimalFromText(c.text, c.scale, d);
    ASSERT_EQ(ok, c.scaled != nullptr) << c.text;
    if (ok) {
      EXPECT_EQ(com::DecimalToScaledText(d), c.scaled) << c.text;
    }
  }
}

// A host may run under a locale with a decimal comma; numbers still convert with a point.
TEST(Decimal, DoublesConvertTheSameUnderACommaDecimalLocale) {
  // Copied because a later setlocale call may overwrite the string returned.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "scripts/setup.sh generates de_DE.UTF-8";
  DECIMAL fromDouble{}, fromVariant{}, fromText{};
  const bool converted = com::DecimalFromDouble(-2.675, 2, fromDouble);
  // Turns an exception into a flag, so that the locale is restored whatever happens; for the same
  // reason the results are checked only after the restoring call.
  const bool variantConverted = [&] {
    try {
      fromVariant = _variant_t(1234.125);
      return true;
    } catch (const _com_error&) {
      return false;
    }
  }();
  const bool parsed = com::DecimalFromText("\t1.5 ", fromText);
  std::setlocale(LC_NUMERIC, before.c_str());
  EXPECT_TRUE(converted);
  EXPECT_EQ(com::DecimalToScaledText(fromDouble), "-2.67") << "the binary value lies below -2.675";
  EXPECT_TRUE(variantConverted);
  EXPECT_EQ(com::DecimalToPlainText(fromVariant), "1234.125");
  EXPECT_TRUE(parsed);
  EXPECT_EQ(com::DecimalToPlainText(fromText), "1.5");
}

// A stored decimal's usual text is read on a short road; on it and beside it (more digits, more
// places than the scale, signs and points in other spots) the result is the general reading's.
TEST(Decimal, PlainTextsReadAtAScaleAsTheGeneralReadingDoes) {
  const std::pair<const char*, int> cases[] = {
      {"-0.00", 2},
      {"0", 2},
      {"1234.50", 2},
      {"1234.5", 2},
      {"007.50", 2},
      {"5.", 2},
      {".5", 2},
      {"-12", 0},
      {"999999999999999999", 0},
      {"9999999999999999.99", 2},
      {"99999999999999999.9", 2},
      {"-1234.567", 2},
      {"12345678901234567890", 0},
      {"+5", 2},
      {" 5", 2},
      {"1.2.3", 2},
      {"-", 2},
      {".", 2},
  };
  for (const auto& [text, scale] : cases) {
    DECIMAL atScale, general;
    const bool read = com::DecimalFromText(text, scale, atScale);
    // The general road reads exactly first and rescales after. These texts are short enough for
    // the first step to lose nothing, so only one rounding takes place. A text refused on both
    // roads counts as agreement.
    const bool generalRead = com::DecimalFromText(text, general) && com::RescaleDecimal(general, scale);
    ASSERT_EQ(read, generalRead) << text;
    if (!read) continue;
    EXPECT_EQ(com::DecimalToScaledText(atScale), com::DecimalToScaledText(general)) << text;
    EXPECT_EQ(atScale.sign != 0, general.sign != 0) << text;
    EXPECT_EQ(atScale.scale, scale) << text;
  }
}

TEST(Variant, DoublesBelowTheSmallestDecimalConvertToZero) {
  for (const double v : {1e-40, -1e-40, 4.9e-324}) {
    const DECIMAL d = _variant_t(v);
    EXPECT_EQ(com::MagnitudeOf(d), 0u) << v;
  }
  // Through a decimal this would become 0, so the text has to reach the double directly.
  EXPECT_EQ(static_cast<double>(_variant_t(_bstr_t("1e-40"))), 1e-40) << "a number text to double keeps its value";
}

}  // namespace
