// Generated Chinese texts for large books: names of categories and goods, specifications, units.
// Each call appends to `out` and draws from `random`, so a fixed seed gives fixed texts.
#pragma once

#include <string>
#include <string_view>

#include "host/book/seeded_random.h"

namespace book {

void AppendCategoryName(SeededRandom& random, std::string& out);
void AppendGoodsName(SeededRandom& random, std::string& out);
void AppendSpec(SeededRandom& random, std::string& out);
std::string_view PickUnit(SeededRandom& random);

}  // namespace book
