// Writers of new account-book files (SQLite 3) for the demo host, the tests and the benchmarks.
// Every writer creates its file and refuses a path that already exists: a book is never
// overwritten. On failure it returns false, sets `error` (when given) and leaves no file behind.
#pragma once

#include <string>
#include <string_view>

#include "host/book/progress.h"

namespace book {

// The System rows that make a file an account book of the application.
inline constexpr std::string_view kDataName = "Kornval";
inline constexpr std::string_view kDataVersion = "201001";

// The root category of every generated book: empty grade code, this id and name.
inline constexpr long long kRootSortId = 1;
inline constexpr std::string_view kRootSortName = "全部货物";

// The schema and the System rows; no categories, goods or rights.
bool CreateEmptyBook(const std::string& path, std::string* error);

// A small shop: the root and 55 categories below it, three levels deep (five on the first), about
// three hundred goods with Chinese names, specifications and units, codes "A0001" upwards, two-
// decimal prices and, for most goods, stock limits. The same content on every call.
bool CreateDemoBook(const std::string& path, std::string* error);

// Limits of CreateScaleBook.
inline constexpr int kMaxScaleCategories = 1'000'000;
inline constexpr int kMaxScaleGoods = 9'999'999;

// `categories` rows in [Sort], the root included (1 to kMaxScaleCategories), as a balanced tree
// with two-digit steps per level: three levels while the categories fit, deeper beyond about
// 980,000. `goods` goods (0 to kMaxScaleGoods), each in a pseudo-random category below the root
// (in the root when it is the only one), with generated names. Deterministic for given counts.
// `progress` hears of the goods written and of the index build.
bool CreateScaleBook(const std::string& path, int categories, int goods, std::string* error,
                     const Progress& progress = {});

}  // namespace book
