/*
 * Checks version texts by length, and interleaves two 16-bit words into one of 32 bits and back.
 */
#include "utilities/ff_rules.h"

#include <cstdlib>

namespace ff_rules {

bool ReadDbVersion(const CString& text, int& version) {
  if (text.GetLength() != 6) return false;
  version = std::atoi(text);  // leading white space, optional sign, digits; 0 without digits
  return true;
}

std::uint32_t MixWords(std::uint16_t first, std::uint16_t second) {
  std::uint32_t result = 0;
  for (int k = 0; k < 16; ++k) {
    // Bit 0 enters first and ends up highest: words 1 and 0 give 0x80000000.
    result = (result << 1) | ((first >> k) & 1u);
    result = (result << 1) | ((second >> k) & 1u);
  }
  return result;
}

void CutWord(std::uint32_t word, std::uint16_t& first, std::uint16_t& second) {
  first = 0;
  second = 0;
  for (int k = 0; k < 16; ++k) {
    first = static_cast<std::uint16_t>(first << 1);
    second = static_cast<std::uint16_t>(second << 1);
    // The lowest pair holds bit 15 of both words, so it is taken first and shifted to the top.
    second = static_cast<std::uint16_t>(second + (word & 1u));
    first = static_cast<std::uint16_t>(first + ((word >> 1) & 1u));
    word >>= 2;
  }
}

}  // namespace ff_rules
