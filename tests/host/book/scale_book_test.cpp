// Scale books: exact counts, a balanced and consistent code tree, and refusal of bad counts.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/book/book_generator.h"
#include "tests/host/book/book_reader.h"
#include "tests/support/temp_dir.h"

namespace book_test {
namespace {

struct ScaleCase {
  int categories;
  int goods;
  std::size_t levels;  // the root level included
};

class ScaleBookTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleBookTest, HasTheCountsAndABalancedConsistentTree) {
  const ScaleCase c = GetParam();
  kvtest::TempDir dir;
  const std::string path = dir.file("scale.kvb");
  std::string error;
  ASSERT_TRUE(book::CreateScaleBook(path, c.categories, c.goods, &error)) << error;

  BookReader book(path);
  CheckBookBasics(book);
  EXPECT_EQ(book.Int("SELECT COUNT(*) FROM [Sort]"), c.categories);
  EXPECT_EQ(book.Int("SELECT COUNT(*) FROM Goods"), c.goods);
  EXPECT_EQ(book.Int("SELECT COUNT(DISTINCT sCode_Gd) FROM Goods"), c.goods);
  const TreeShape tree = CheckCategoryTree(book);
  EXPECT_EQ(tree.levels.size(), c.levels);
  // Balanced: every category without children sits on the last level or the one above it.
  for (int level : tree.leafLevels) EXPECT_GE(level + 2, static_cast<int>(c.levels)) << level;

  // Goods go below the root whenever there is a category below it.
  if (c.categories > 1) {
    EXPECT_EQ(book.Int("SELECT COUNT(*) FROM Goods WHERE nSortID_Gd=" +
                       std::to_string(book::kRootSortId)),
              0);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, ScaleBookTest,
                         testing::Values(ScaleCase{200, 10000, 4}, ScaleCase{1, 3, 1},
                                         ScaleCase{2, 0, 2}, ScaleCase{20000, 100, 4}));

TEST(ScaleBookArgumentsTest, RefusesCountsOutOfRangeAndCreatesNoFile) {
  kvtest::TempDir dir;
  const std::string path = dir.file("scale.kvb");
  const std::pair<int, int> bad[] = {
      {0, 10}, {-1, 0}, {10, -1}, {book::kMaxScaleCategories + 1, 0}, {10, book::kMaxScaleGoods + 1}};
  for (const auto& [categories, goods] : bad) {
    std::string error;
    EXPECT_FALSE(book::CreateScaleBook(path, categories, goods, &error)) << categories << " " << goods;
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

TEST(ScaleBookArgumentsTest, SameCountsGiveTheSameBook) {
  kvtest::TempDir dir;
  std::string error;
  ASSERT_TRUE(book::CreateScaleBook(dir.file("a.kvb"), 300, 2000, &error)) << error;
  ASSERT_TRUE(book::CreateScaleBook(dir.file("b.kvb"), 300, 2000, &error)) << error;
  EXPECT_TRUE(kvtest::ReadFile(dir.file("a.kvb")) == kvtest::ReadFile(dir.file("b.kvb")));
}

}  // namespace
}  // namespace book_test
