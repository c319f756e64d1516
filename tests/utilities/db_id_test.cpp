/*
 * Pins the rules for identifiers and data versions. The interleaving and version tests call
 * ff_rules directly, while the MakeDbID tests go through FF with a fixed clock and tick count,
 * installed before each test and taken out after it. Those tests must call At before MakeDbID,
 * since g_now and g_tick keep their values from one test to the next.
 */
#include <gtest/gtest.h>

#include "platform/win32/system_time.h"
#include "utilities/ff.h"
#include "utilities/ff_rules.h"

namespace {

std::uint32_t Mix(std::uint16_t a, std::uint16_t b) { return ff_rules::MixWords(a, b); }
std::pair<std::uint16_t, std::uint16_t> Cut(std::uint32_t w) {
  // Start values other than 0, since the result must not depend on what the outputs held.
  std::uint16_t a = 1, b = 2;
  ff_rules::CutWord(w, a, b);
  return {a, b};
}

TEST(DbId, WordInterleaving) {
  struct Case {
    std::uint16_t first, second;
    std::uint32_t mixed;
  } cases[] = {
      {0x0001, 0x0000, 0x80000000u},
      {0x0000, 0x0001, 0x40000000u},
      {0xFFFF, 0x0000, 0xAAAAAAAAu},
      {0x1234, 0xABCD, 0x4DA57191u},
      {0xFFFF, 0xFFFF, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mix(c.first, c.second), c.mixed);
    EXPECT_EQ(Cut(c.mixed), std::make_pair(c.first, c.second));
  }
  for (std::uint32_t w : {0u, 1u, 0x12345678u, 0x89ABCDEFu, 0xFFFFFFFEu}) {
    const auto [a, b] = Cut(w);
    EXPECT_EQ(Mix(a, b), w) << std::hex << w;
  }
}

SYSTEMTIME g_now;
DWORD g_tick = 0;

class MakeDbIdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::SetSystemTimeSource([](SYSTEMTIME* t) { *t = g_now; });
    win32::SetTickCountSource([] { return g_tick; });
  }
  void TearDown() override {
    win32::SetSystemTimeSource(nullptr);
    win32::SetTickCountSource(nullptr);
  }
  static void At(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s, WORD ms, DWORD tick) {
    // The 0 is the day of the week, which SYSTEMTIME has before the day; MakeDbID doesn't read it.
    g_now = SYSTEMTIME{y, mo, 0, d, h, mi, s, ms};
    g_tick = tick;
  }
};

TEST_F(MakeDbIdTest, WorkedExample) {
  // Day 40557 (0x9E6D) and tick 0x1234 mix to 8E783AC2. The time, 30615250 ms or 0x01D326D2, gives
  // 70CF6820 from its low and high words. The digits 0 to 9 then become G to P.
  At(2011, 1, 14, 8, 30, 15, 250, 0xABCD1234u);  // only the low 16 bits of the tick count
  EXPECT_EQ(FF::MakeDbID(), "OENOJACINGCFMOIG");
}

TEST_F(MakeDbIdTest, SameMillisecondAndTickGiveTheSameIdOtherwiseDifferent) {
  At(2026, 12, 22, 23, 59, 59, 999, 7);
  const CString a = FF::MakeDbID();
  EXPECT_EQ(a.GetLength(), 16);
  for (int i = 0; i < a.GetLength(); ++i) EXPECT_TRUE(a[i] >= 'A' && a[i] <= 'P') << a.GetString();
  EXPECT_EQ(FF::MakeDbID(), a);
  At(2026, 12, 22, 23, 59, 59, 998, 7);
  EXPECT_NE(FF::MakeDbID(), a);
}

TEST_F(MakeDbIdTest, DayNumberWrapsAfter65535Days) {
  // 65536 days after 30 December 1899 is 5 June 2079: its day number wraps to 0, as on day 0.
  At(2079, 6, 5, 0, 0, 0, 0, 0);
  const CString wrapped = FF::MakeDbID();
  At(1899, 12, 30, 0, 0, 0, 0, 0);
  EXPECT_EQ(FF::MakeDbID(), wrapped);
  // All four words are 0, so each of the sixteen hex digits is '0' and becomes G.
  EXPECT_EQ(wrapped, "GGGGGGGGGGGGGGGG");
}

TEST(DataVersion, SixByteTextsAreAcceptedWithTheirLeadingNumber) {
  struct Case {
    const char* text;
    bool accepted;
    int version;
  } cases[] = {
      {"123456", true, 123456}, {"2008.1", true, 2008}, {"abcdef", true, 0},  {"-12345", true, -12345},
      {" 12 ab", true, 12},     {"12345", false, 99},   {"1234567", false, 99}, {"", false, 99},
  };
  for (const Case& c : cases) {
    // 99 shows whether the version was written: a refused text must leave it as it was.
    int version = 99;
    EXPECT_EQ(ff_rules::ReadDbVersion(c.text, version), c.accepted) << c.text;
    EXPECT_EQ(version, c.version) << c.text;
  }
  int version = 99;
  EXPECT_TRUE(ff_rules::ReadDbVersion(GBK("版本号"), version)) << "three Chinese characters are six bytes";
  EXPECT_EQ(version, 0);
}

}  // namespace
