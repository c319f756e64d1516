// The demo book: an account book with a three-level category tree and realistic goods.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "host/book/book_generator.h"
#include "host/book/book_writer.h"
#include "platform/ado/ado.h"
#include "tests/host/book/book_reader.h"
#include "tests/support/temp_dir.h"

namespace book_test {
namespace {

// Generates a new demo book in a temporary directory of its own for each test, so that no test can
// see what another did to the file. The tests read the result in three ways: as rows through a
// read-only BookReader, as query plans that show which indexes SQLite picks, and as raw file
// bytes. The sort-order test at the end does without the fixture: it writes a tiny book and reads
// it through the ADO layer, because the order it checks comes from there.
class DemoBookTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to read a book
    // that was not written.
    ASSERT_TRUE(book::CreateDemoBook(path_, &error)) << error;
  }
  // Must stay declared before path_, whose initializer calls it; members are initialized in the
  // order of declaration.
  kvtest::TempDir dir_;
  std::string path_ = dir_.file("demo.kvb");
};

TEST_F(DemoBookTest, IsAnAccountBookWithAThreeLevelTree) {
  BookReader book(path_);
  CheckBookBasics(book);
  const TreeShape tree = CheckCategoryTree(book);
  // Index 0 is the root's own level, so three levels of categories give four entries.
  ASSERT_EQ(tree.levels.size(), 4u);
  EXPECT_EQ(tree.levels[1], 5);
  EXPECT_GE(tree.levels[3], 20);
  // With level 3 as the sole leaf level, every category on levels 1 and 2 has at least one child.
  EXPECT_EQ(tree.leafLevels, std::set<int>{3});
  EXPECT_EQ(book.Column("SELECT sName_Sort FROM [Sort] WHERE sGrade_Sort=''"),
            std::vector<std::string>{"全部货物"});
}

TEST_F(DemoBookTest, GoodsHaveUniqueCodesTwoDecimalPricesAndSensibleLimits) {
  BookReader book(path_);
  const auto goods = book.Rows(
      "SELECT sCode_Gd, sName_Gd, sSpec_Gd, sUnit_Gd, deInPrice_Gd, deOutPrice_Gd, "
      "deLowerStock_Gd, deUpperStock_Gd, typeof(deInPrice_Gd) FROM Goods");
  ASSERT_GE(goods.size(), 200u);
  std::set<std::string> codes;
  int withLower = 0, withUpper = 0, withNone = 0;
  for (const Row& g : goods) {
    // Stops the test here because the optionals are dereferenced below. The limits g[6] and g[7]
    // are left out, since NULL is a legal value for them.
    ASSERT_TRUE(g[0] && g[1] && g[2] && g[3] && g[4] && g[5]) << "NULL field in goods";
    const std::string& code = *g[0];
    EXPECT_TRUE(code.size() == 5 && code[0] == 'A' &&
                code.find_first_not_of("0123456789", 1) == std::string::npos)
        << code;
    EXPECT_TRUE(codes.insert(code).second) << "code twice: " << code;
    // A DECIMAL column has numeric affinity in SQLite: 12.5 is stored as real, 12.00 as integer. A
    // price that stayed text would show up as "text".
    EXPECT_TRUE(*g[8] == "real" || *g[8] == "integer") << *g[8];
    const double in = std::stod(*g[4]), out = std::stod(*g[5]);
    // The tolerance absorbs binary rounding: 0.29 * 100 gives 28.999999999999996, which passes,
    // while 1.235 * 100 is half a unit from a whole number and fails.
    EXPECT_NEAR(in * 100, std::round(in * 100), 1e-6) << "more than two decimals: " << *g[4];
    EXPECT_NEAR(out * 100, std::round(out * 100), 1e-6) << "more than two decimals: " << *g[5];
    EXPECT_GT(in, 0);
    EXPECT_GE(out, in) << *g[0];
    // The stock-limit dialog refuses an upper limit of 0 or one not above the lower limit.
    if (g[7]) {
      EXPECT_NE(std::stod(*g[7]), 0) << *g[0];
    }
    if (g[6] && g[7]) {
      EXPECT_GT(std::stod(*g[7]), std::stod(*g[6])) << *g[0];
    }
    // An item with both limits counts in withLower and in withUpper; withNone counts those that
    // have neither.
    withLower += g[6].has_value();
    withUpper += g[7].has_value();
    withNone += !g[6] && !g[7];
  }
  EXPECT_GT(withLower, 0);
  EXPECT_GT(withUpper, 0);
  EXPECT_GT(withNone, 0);
}

// The data layer converts every text to code page 936 and refuses what has no form there.
TEST_F(DemoBookTest, EveryTextHasACodePage936Form) {
  BookReader book(path_);
  iconv_t cd = iconv_open("CP936", "UTF-8");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  auto convertible = [&](const std::string& text) {
    // A character takes at most two bytes in code page 936 and at least one in UTF-8, so twice the
    // input is always enough room and a failure means the text, not the buffer. The extra 4 keep
    // the buffer non-empty for an empty text.
    std::string in = text, out(text.size() * 2 + 4, '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t srcLeft = in.size(), dstLeft = out.size();
    // Puts the shared descriptor back in its initial state, so that a text that failed cannot
    // affect the next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && srcLeft == 0;
  };
  int texts = 0;
  for (const char* sql : {"SELECT sName_Sort FROM [Sort]", "SELECT sName_Gd FROM Goods",
                          "SELECT sSpec_Gd FROM Goods", "SELECT sUnit_Gd FROM Goods"}) {
    for (const std::string& text : book.Column(sql)) {
      EXPECT_TRUE(convertible(text)) << text;
      ++texts;
    }
  }
  iconv_close(cd);
  // Keeps the loop from passing on empty results: 200 goods with three texts each make 600, and
  // the category names take the count above that.
  EXPECT_GT(texts, 600);
}

TEST_F(DemoBookTest, DecimalColumnsAreDeclaredWithScaleTwo) {
  BookReader book(path_);
  std::map<std::string, std::string> declared;
  for (const auto& [name, type] : book.DeclaredTypes(
           "SELECT * FROM Goods LEFT JOIN [Sort] ON [Sort].nID_Sort=[Goods].nSortID_Gd"))
    declared[name] = type;
  // A column missing from the result reads as an empty string from the map and so fails the
  // comparison.
  for (const char* column : {"deInPrice_Gd", "deOutPrice_Gd", "deLowerStock_Gd", "deUpperStock_Gd"})
    EXPECT_EQ(declared[column], "DECIMAL(18,2)") << column;
  EXPECT_EQ(declared["nID_Gd"], "INTEGER");
  EXPECT_EQ(declared["sGrade_Sort"], "TEXT");
}

TEST_F(DemoBookTest, IsAClosedRollbackJournalBookWithTheSameContentEachTime) {
  const std::string bytes = kvtest::ReadFile(path_);
  ASSERT_GT(bytes.size(), 100u);
  // Header bytes 18 and 19 are 1 for a rollback journal, 2 for a write-ahead log.
  EXPECT_EQ(bytes[18], 1);
  EXPECT_EQ(bytes[19], 1);
  EXPECT_FALSE(std::filesystem::exists(path_ + "-journal"));

  const std::string again = dir_.file("again.kvb");
  std::string error;
  ASSERT_TRUE(book::CreateDemoBook(again, &error)) << error;
  // Compared inside EXPECT_TRUE so that a failure does not print two whole files. Anything in the
  // book that varies from run to run, such as the current time, breaks this.
  EXPECT_TRUE(kvtest::ReadFile(again) == bytes) << "two demo books differ";
}

// The goods list and the category tree must find their rows through the indexes; without them
// a list of a million goods is sorted in a temporary tree on every fill.
TEST_F(DemoBookTest, TreeAndListQueriesUseTheIndexes) {
  BookReader book(path_);
  const std::string join =
      "SELECT * FROM Goods LEFT JOIN [Sort] ON [Sort].nID_Sort=[Goods].nSortID_Gd WHERE ";
  // These queries need just the id, the category id and the sort or filter column of Goods, so an
  // index holding them all can answer without touching the table.
  const std::string keys =
      "SELECT Goods.nID_Gd FROM Goods INNER JOIN [Sort] ON Goods.nSortID_Gd=[Sort].nID_Sort WHERE ";
  struct Case {
    std::string sql;
    // Text the plan must contain. A bare index name also matches a covering use; the longer form
    // insists on one.
    std::string index;
  };
  // A pattern with a leading % cannot narrow an index search, so there the index serves for the
  // order. The id that breaks ties runs in the same direction as the column before it, which lets
  // SQLite walk one index backwards for DESC.
  const Case cases[] = {
      {"SELECT * FROM [Sort] WHERE sGrade_Sort=''", "Sort_Grade"},
      {"SELECT * FROM [Sort] WHERE nID_Sort<>1 ORDER BY sGrade_Sort", "Sort_Grade"},
      {join + "sCode_Gd LIKE '%A00%' ORDER BY sCode_Gd", "Goods_Code"},
      {join + "sName_Gd LIKE '%米%' ORDER BY sName_Gd DESC", "Goods_Name"},
      {join + "sSpec_Gd LIKE '%瓶%' ORDER BY sSpec_Gd", "Goods_Spec"},
      {join + "sGrade_Sort LIKE '%' ORDER BY sCode_Gd", "Goods_Code"},
      {join + "sGrade_Sort LIKE '0101%' ORDER BY sName_Gd DESC", "Goods_Name"},
      // The list's ids, in its orders, from the index alone.
      {keys + "sGrade_Sort LIKE '%' ORDER BY sCode_Gd, Goods.nID_Gd", "COVERING INDEX Goods_Code"},
      {keys + "sGrade_Sort LIKE '%' ORDER BY sName_Gd DESC, Goods.nID_Gd DESC", "COVERING INDEX Goods_Name"},
      {keys + "sGrade_Sort LIKE '%' ORDER BY sSpec_Gd, Goods.nID_Gd", "COVERING INDEX Goods_Spec"},
      {"SELECT Goods.nID_Gd FROM Goods LEFT JOIN [Sort] ON [Sort].nID_Sort=[Goods].nSortID_Gd WHERE sName_Gd LIKE "
       "'%米%' ORDER BY sName_Gd, Goods.nID_Gd",
       "COVERING INDEX Goods_Name"},
      {"SELECT Goods.nID_Gd FROM Goods LEFT JOIN [Sort] ON [Sort].nID_Sort=[Goods].nSortID_Gd WHERE sSpec_Gd LIKE "
       "'%瓶%' ORDER BY sCode_Gd DESC, Goods.nID_Gd DESC",
       "COVERING INDEX Goods_Code"},
  };
  for (const Case& c : cases) {
    const std::string plan = book.QueryPlan(c.sql);
    EXPECT_NE(plan.find(c.index), std::string::npos) << c.sql << "\n" << plan;
    // Finding the index name is not enough: SQLite could use the index and still sort afterwards,
    // which the plan reports as a temporary B-tree.
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << c.sql << "\n" << plan;
  }
}

// The planner statistics and the prefix index make a branch query whose join may be reordered
// start from the branch's categories, whatever the size of the book; the few goods found are
// then sorted.
TEST_F(DemoBookTest, ABranchIsFoundByItsCodePrefixFirst) {
  BookReader book(path_);
  for (const char* order : {"sCode_Gd", "sName_Gd DESC", "sSpec_Gd"}) {
    const std::string sql =
        std::string("SELECT * FROM Goods INNER JOIN [Sort] ON [Sort].nID_Sort=[Goods].nSortID_Gd "
                    "WHERE sGrade_Sort LIKE '0101%' ORDER BY ") + order;
    const std::string plan = book.QueryPlan(sql);
    // SQLite turns the prefix pattern into a range, here from '0101' up to but not including
    // '0102'. The plan lists the outer loop first, so a position in its text reflects the join
    // order.
    const size_t sort = plan.find("SEARCH Sort USING INDEX Sort_GradePrefix (sGrade_Sort>? AND sGrade_Sort<?)");
    EXPECT_NE(sort, std::string::npos) << sql << "\n" << plan;
    EXPECT_GT(plan.find("Goods_SortID"), sort) << sql << "\n" << plan;
  }
  // The first number of a stat entry is the row count the planner assumes. The four rows are the
  // indexes on code, name, specification and category id.
  EXPECT_EQ(book.Int("SELECT COUNT(*) FROM sqlite_stat1 WHERE tbl='Goods' AND stat LIKE '1000000 %'"), 4);
}

// Names and specifications sort in code page 936 order (pinyin for the common characters), read
// through the data layer as the goods list reads them; Unicode order would put 鲜 first.
TEST(BookOrderTest, NamesAndSpecificationsSortInCodePage936Order) {
  kvtest::TempDir dir;
  const std::string path = dir.file("order.kvb");
  const char* names[] = {"鲜榨橙汁", "高筋面粉", "高山矿泉水", "低筋面粉", "中筋面粉"};
  std::string error;
  ASSERT_TRUE(book::WriteBook(
      path,
      [&](book::BookWriter& writer) {
        // The goods below refer to category 1. Without it the LEFT JOIN would give them a NULL
        // grade, which LIKE '%' does not match, and the list would come back empty.
        writer.AddCategory({1, "全部货物", ""});
        long long id = 0;
        for (const char* name : names) {
          ++id;
          // The same text serves as name and specification, so one expected order holds for both
          // fields.
          writer.AddGoods({id, 1, "A" + std::to_string(id), name, name, "袋", 100, 200, {}, {}});
        }
      },
      &error))
      << error;
  _ConnectionPtr connection;
  connection.CreateInstance("ADODB.Connection");
  connection->Open(path.c_str());
  for (const char* field : {"sName_Gd", "sSpec_Gd"}) {
    _RecordsetPtr goods;
    goods.CreateInstance("ADODB.Recordset");
    const std::string sql = std::string("SELECT * FROM Goods LEFT JOIN [Sort] ON [Sort].nID_Sort=[Goods].nSortID_Gd "
                                        "WHERE sGrade_Sort LIKE '%' ORDER BY ") + field + " DESC";
    goods->Open(sql.c_str(), connection, adOpenStatic, adLockOptimistic, adCmdText);
    std::vector<std::string> order;
    for (; !goods->IsEOF(); goods->MoveNext()) order.push_back(goods->GetCollect(field).TextValue().Utf8());
    // Descending by pinyin: zhong, xian, gao shan, gao jin, di. The two names starting with 高 are
    // decided by their second character, where Unicode order would also put 筋 and 山 the other way
    // round.
    EXPECT_EQ(order, (std::vector<std::string>{"中筋面粉", "鲜榨橙汁", "高山矿泉水", "高筋面粉", "低筋面粉"})) << field;
  }
}

}  // namespace
}  // namespace book_test
