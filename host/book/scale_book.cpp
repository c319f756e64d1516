// Large generated books for the benchmarks: a balanced category tree and many goods.
#include <cstdio>
#include <string>
#include <vector>

#include "host/book/book_generator.h"
#include "host/book/book_writer.h"
#include "host/book/scale_names.h"
#include "host/book/seeded_random.h"

namespace book {
namespace {

constexpr int kMaxChildren = 99;  // two decimal digits per level, "01" to "99"

// The smallest fan-out that holds `below` categories under the root in three levels, so that
// the tree is as shallow as a real book's; at most 99, beyond that the tree grows deeper.
int FanOutFor(long long below) {
  for (long long f = 1; f < kMaxChildren; ++f) {
    if (f + f * f + f * f * f >= below) return static_cast<int>(f);
  }
  return kMaxChildren;
}

// Grade codes of the categories in breadth-first order (index 0 is the root): category k has
// the children f*k+1 .. f*k+f, each the parent's code plus its two-digit place among them.
std::vector<std::string> BalancedGrades(int categories) {
  const int fanOut = FanOutFor(categories - 1);
  std::vector<std::string> grades(static_cast<std::size_t>(categories));
  for (int k = 1; k < categories; ++k) {
    const int place = (k - 1) % fanOut + 1;  // 1 to 99
    const char step[3] = {static_cast<char>('0' + place / 10), static_cast<char>('0' + place % 10), '\0'};
    grades[k] = grades[(k - 1) / fanOut] + step;
  }
  return grades;
}

void FillScale(BookWriter& writer, int categories, int goods, const Progress& progress) {
  SeededRandom random(19990101);
  const std::vector<std::string> grades = BalancedGrades(categories);
  std::string text;
  for (int k = 0; k < categories; ++k) {
    text.clear();
    if (k == 0) {
      text = kRootSortName;
    } else {
      AppendCategoryName(random, text);
    }
    writer.AddCategory({kRootSortId + k, text, grades[k]});
  }

  std::string code, name, spec;
  for (int i = 1; i <= goods; ++i) {
    const int k = categories > 1 ? static_cast<int>(random.Between(1, categories - 1)) : 0;
    // The code's letter follows the first-level branch, so code order is not id order.
    const int branch = k > 0 ? (grades[k][0] - '0') * 10 + (grades[k][1] - '0') : 0;
    char codeText[16];
    std::snprintf(codeText, sizeof codeText, "%c%07d", 'A' + branch % 26, i);
    code = codeText;
    name.clear();
    AppendGoodsName(random, name);
    spec.clear();
    AppendSpec(random, spec);

    GoodsRow row;
    row.id = i;
    row.sortId = kRootSortId + k;
    row.code = code;
    row.name = name;
    row.spec = spec;
    row.unit = PickUnit(random);
    static constexpr long long kScales[] = {1, 10, 100};
    row.inPriceCents = random.Between(50, 999) * random.Pick(kScales);
    row.outPriceCents = row.inPriceCents * random.Between(110, 150) / 100;
    if (random.Percent(60)) {
      row.lowerStockCents = random.Between(0, 100) * 100;
      if (random.Percent(80))
        row.upperStockCents = *row.lowerStockCents + random.Between(1, 50) * 1000;
    }
    writer.AddGoods(row);
    if (progress && (i % kProgressEvery == 0 || i == goods)) progress("goods", i, goods);
  }
  if (progress) progress("building indexes", 0, 0);
}

}  // namespace

bool CreateScaleBook(const std::string& path, int categories, int goods, std::string* error, const Progress& progress) {
  if (categories < 1 || categories > kMaxScaleCategories) {
    if (error) *error = "categories must be 1 to " + std::to_string(kMaxScaleCategories);
    return false;
  }
  if (goods < 0 || goods > kMaxScaleGoods) {
    if (error) *error = "goods must be 0 to " + std::to_string(kMaxScaleGoods);
    return false;
  }
  return WriteBook(
      path, [&](BookWriter& writer) { FillScale(writer, categories, goods, progress); }, error);
}

}  // namespace book
