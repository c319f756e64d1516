// Checks the decimal display text against the implementation it replaced.
#pragma once

#include <vector>

namespace kvbench {

// Over every decimal value of the scale books of these goods counts and random values; prints
// a summary and gives 0 when every text is byte-identical.
int CheckDecimalTexts(const std::vector<int>& goodsCounts);

}  // namespace kvbench
