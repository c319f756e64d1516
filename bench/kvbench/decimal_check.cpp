// The decimal display text against the reference it replaced, over every decimal value of the
// scale books read through the data layer, and over random 96-bit values with every option.
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

#include "bench/kvbench/books.h"
#include "bench/kvbench/decimal_check.h"
#include "frame/shared_state.h"
#include "platform/ado/ado.h"
#include "utilities/decimal_text.h"

namespace kvbench {
namespace {

// The text as the module made it before: "%4d" groups of the magnitude divided by 10000, then
// the steps on a CString.
CString ReferenceDecimalToText(const DECIMAL& number, short decimals, bool trimZeros, bool thousands) {
  // 1. Digits: the 96-bit magnitude divided by 10000 again and again, each remainder in four
  //    columns put in front, from the most significant 16 bits down.
  std::uint32_t parts[6] = {
      static_cast<std::uint32_t>(number.Hi32 >> 16),
      static_cast<std::uint32_t>(number.Hi32 & 0xFFFF),
      static_cast<std::uint32_t>((number.Lo64 >> 48) & 0xFFFF),
      static_cast<std::uint32_t>((number.Lo64 >> 32) & 0xFFFF),
      static_cast<std::uint32_t>((number.Lo64 >> 16) & 0xFFFF),
      static_cast<std::uint32_t>(number.Lo64 & 0xFFFF),
  };
  CString text;
  bool quotientZero;
  do {
    std::uint32_t remainder = 0;
    quotientZero = true;
    for (std::uint32_t& part : parts) {
      const std::uint32_t value = remainder << 16 | part;
      part = value / 10000;
      remainder = value % 10000;
      if (part) quotientZero = false;
    }
    char group[8];
    std::snprintf(group, sizeof group, "%4d", static_cast<int>(remainder));
    text = CString(group) + text;
  } while (!quotientZero);
  text.TrimLeft(" ");
  text.Replace(' ', '0');

  // 2. Leading zeros for fractions, 3. the point.
  const int scale = number.scale;
  while (text.GetLength() < scale + 1) text.Insert(0, '0');
  if (scale != 0) text.Insert(text.GetLength() - scale, '.');

  // 4. Thousands separators.
  if (thousands) {
    const int point = text.Find('.');
    for (int at = (point >= 0 ? point : text.GetLength()) - 3; at > 0; at -= 3) text.Insert(at, ',');
  }

  // 5. Fixed decimals.
  if (decimals >= 0) {
    if (decimals > scale) {
      if (scale == 0) text += '.';
      text += CString('0', decimals - scale);
    } else if (decimals < scale) {
      text = text.Left(text.GetLength() - (scale - decimals));
      if (decimals == 0) text = text.Left(text.GetLength() - 1);
    }
  }

  // 6. Trimming.
  if (trimZeros && text.Find('.') >= 0) {
    text.TrimRight("0");
    if (!text.IsEmpty() && text[text.GetLength() - 1] == '.') text = text.Left(text.GetLength() - 1);
  }

  // 7. Sign.
  if (number.sign != 0) text.Insert(0, '-');
  return text;
}

struct Options {
  short decimals;
  bool trim;
  bool thousands;
};
constexpr Options kOptions[] = {{-1, false, true}, {-1, true, true}, {-1, true, false}, {-1, false, false},
                                {0, false, true},  {1, false, false}, {2, true, true},  {4, false, true}};

long Compare(const DECIMAL& number, long& mismatches) {
  long compared = 0;
  for (const Options& o : kOptions) {
    const CString now = DecimalToText(number, o.decimals, o.trim, o.thousands);
    const CString before = ReferenceDecimalToText(number, o.decimals, o.trim, o.thousands);
    ++compared;
    if (now != before && ++mismatches <= 10)
      std::fprintf(stderr, "mismatch: scale %d sign %d options %d %d %d: \"%s\" was \"%s\"\n", number.scale,
                   number.sign, o.decimals, o.trim, o.thousands, now.GetString(), before.GetString());
  }
  return compared;
}

}  // namespace

int CheckDecimalTexts(const std::vector<int>& goodsCounts) {
  long mismatches = 0, compared = 0;
  for (int goods : goodsCounts) {
    OpenSharedSlots(BookPath(20'000, goods));
    _RecordsetPtr& set = KVSet();
    set->Open(_variant_t("SELECT deInPrice_Gd, deOutPrice_Gd, deLowerStock_Gd, deUpperStock_Gd FROM Goods"),
              KVCtn().operator->(), adOpenStatic, adLockOptimistic, adCmdText);
    long values = 0;
    for (; !set->GetadoEOF(); set->MoveNext()) {
      for (const char* field : {"deInPrice_Gd", "deOutPrice_Gd", "deLowerStock_Gd", "deUpperStock_Gd"}) {
        const _variant_t value = set->GetCollect(field);
        if (value.vt == VT_NULL) continue;
        compared += Compare(static_cast<DECIMAL>(value), mismatches);
        ++values;
      }
    }
    set->Close();
    CloseSharedSlots();
    std::fprintf(stderr, "book of %d goods: %ld decimal values\n", goods, values);
  }
  std::mt19937_64 random(7);
  for (int i = 0; i < 2'000'000; ++i) {
    DECIMAL number;
    const int bits = static_cast<int>(random() % 97);  // magnitudes of every size up to 96 bits
    const com::Magnitude magnitude =
        bits == 0 ? 0 : ((static_cast<com::Magnitude>(random()) << 64 | random()) >> (128 - bits));
    number.Hi32 = static_cast<ULONG>(magnitude >> 64);
    number.Lo64 = static_cast<std::uint64_t>(magnitude);
    number.scale = static_cast<BYTE>(random() % 29);
    number.sign = random() % 2 ? 0x80 : 0;
    compared += Compare(number, mismatches);
  }
  std::fprintf(stderr, "decimal texts: %ld compared, %ld differ\n", compared, mismatches);
  return mismatches == 0 ? 0 : 1;
}

}  // namespace kvbench
