// A small pseudo-random sequence (SplitMix64) with a fixed seed, so that generated books are
// the same on every machine and every run (std:: distributions differ between libraries).
#pragma once

#include <cstdint>

namespace book {

class SeededRandom {
 public:
  explicit SeededRandom(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // Uniform in [low, high]; the modulo bias is far below anything a test could see.
  long long Between(long long low, long long high) {
    return low + static_cast<long long>(Next() % static_cast<std::uint64_t>(high - low + 1));
  }

  // True with the given chance in percent.
  bool Percent(int chance) { return Between(0, 99) < chance; }

  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Next() % N];
  }

 private:
  std::uint64_t state_;
};

}  // namespace book
