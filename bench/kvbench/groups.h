// The groups of cases of the benchmark.
#pragma once

#include <vector>

#include "bench/kvbench/harness.h"

namespace kvbench {

struct Sizes {
  std::vector<int> goods{10'000, 100'000, 1'000'000};        // books of 20,000 categories
  std::vector<int> serverGoods{10'000, 100'000, 1'000'000};  // server books, the same
  std::vector<int> treeCategories{5'000, 10'000, 20'000, 100'000};
  std::vector<int> walkCategories{5'000, 10'000, 20'000};
  int openCategories = 20'000;
  int listRounds = 5;
  int largeListRounds = 5;  // at a million goods
  int treeRounds = 31;
  int walkRounds = 31;
};

// The goods list of the selection dialog after a root selection, a title click to name order
// and a keyword search: the first screen and the full list against the bare loop and the lazy
// QSqlQueryModel, scrolling, memory.
std::vector<Group> ListGroups(const Sizes& sizes);
// The same on server books (pg_list_root, pg_list_name, pg_list_search), against a bare libpq
// loop over the server text.
std::vector<Group> ServerListGroups(const Sizes& sizes);
// The category tree built and shown, and the selection dialog's opening.
std::vector<Group> TreeGroups(const Sizes& sizes);
// FindItemBySortID and the Match_ operations over ten trees against a bare pointer walk.
std::vector<Group> WalkGroups(const Sizes& sizes);

}  // namespace kvbench
