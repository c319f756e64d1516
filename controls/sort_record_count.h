// The number of ItemSortData records that category trees hold at this moment, for tests.
#pragma once

namespace sorttree {
int LiveRecordCount();
}  // namespace sorttree
