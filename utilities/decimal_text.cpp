#include "utilities/decimal_text.h"

#include <cstdio>

CString DecimalToText(const DECIMAL& number, short decimals, bool trimZeros, bool thousands) {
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

CString GetFieldDecimalText(_RecordsetPtr& set, const CString& field, short decimals, bool trimZeros,
                            bool thousands) {
  const _variant_t value = set->GetCollect(_variant_t(field.GetString()));
  if (value.vt == VT_NULL) return CString();
  return DecimalToText(static_cast<DECIMAL>(value), decimals, trimZeros, thousands);
}
