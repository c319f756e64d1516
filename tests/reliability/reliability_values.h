// The values the reliability worker writes, shared with the tests that check what is left.
#pragma once

#include <cstdlib>
#include <string>

namespace kvrel {

// The settings value of round i: its number and a long tail made from it, so that a torn or
// mixed value can be told from a whole one.
inline std::string SettingsValue(long i) {
  const std::string number = std::to_string(i);
  std::string value = "v" + number + ":";
  while (value.size() < 400) value += number + "-";
  return value;
}

// The round a settings value belongs to, or -1 when it is no whole value of any round.
inline long SettingsRound(const std::string& value) {
  if (value.size() < 3 || value[0] != 'v') return -1;
  const long i = std::strtol(value.c_str() + 1, nullptr, 10);
  return i >= 0 && value == SettingsValue(i) ? i : -1;
}

// The upper limit is always the lower one plus this (plus a half in the crash rounds).
constexpr long kUpperOffset = 1000000;

struct Pair {
  std::string lower, upper;
};
// Round i of the crash rounds: "<i>.25" and "<i + offset>.75".
inline Pair StorePairAt(long i) {
  return {std::to_string(i) + ".25", std::to_string(i + kUpperOffset) + ".75"};
}

}  // namespace kvrel
