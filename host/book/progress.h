// How far a long book writer has come, for a program that shows it.
#pragma once

#include <functional>
#include <string_view>

namespace book {

// Called now and then with the step under way ("goods", "copying Goods", "building indexes") and
// the rows done of `total` (0 when the step is not counted). An empty one is not called.
using Progress = std::function<void(std::string_view step, long long done, long long total)>;

// Rows between two calls of a Progress within one step.
inline constexpr long long kProgressEvery = 4096;

}  // namespace book
