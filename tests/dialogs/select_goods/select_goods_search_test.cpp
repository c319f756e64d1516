// The keyword search: hostile keywords and codes against the SQL text that reaches SQLite and
// what the list shows, the empty keyword, Enter, and the database error path of every step.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <cstdio>

#include "controls/sort_tree.h"
#include "dialogs/select_goods_text.h"
#include "platform/afx/message_box.h"
#include "platform/afx/qt_text.h"
#include "tests/dialogs/select_goods/select_goods_fixture.h"
#include "tests/support/gui_test.h"

namespace {

using kvtest::GoodsGrid;
using kvtest::Ids;
using kvtest::SqlTrace;

// Goods whose texts hold the characters that mean something in SQL or in a LIKE pattern.
const char kHostileGoods[] =
    "INSERT INTO Goods (nID_Gd, nSortID_Gd, sCode_Gd, sName_Gd, sSpec_Gd, sUnit_Gd) VALUES"
    " (7, 2, 'X_1', '100% 果汁', '[特价]', '瓶'),"
    " (8, 2, 'X%2', '12''34 饼干', 'a''b', '包'),"
    " (9, 2, 'XA1', 'A_B 型', '1L', '个'),"
    " (10, 2, 'XB', 'AxB 型', '', '个')";

class SelectGoodsSearchTest : public kvtest::SelectGoodsTest {
 protected:
  void SetUp() override {
    kvtest::SelectGoodsTest::SetUp();
    book.Exec(kHostileGoods);
  }
  // The condition of the last goods query: from WHERE up to the ordering.
  static std::string LastCondition() {
    const auto queries = SqlTrace::GoodsQueries();
    if (queries.empty()) return "<none>";
    return "WHERE " + kvtest::SplitKeysQuery(queries.back()).condition;
  }
};

struct HostileCase {
  const char* name;
  const char* keyword;  // UTF-8, as typed
  int field;            // 0 code, 1 name, 2 specification
  const char* condition;
  std::vector<long> ids;  // ordered by code
};

TEST_F(SelectGoodsSearchTest, HostileKeywordsChangeOnlyTheLikePattern) {
  const HostileCase cases[] = {
      {"Quote", "'", 1, "WHERE sName_Gd LIKE '%''%'", {5, 8}},
      {"QuoteInside", "12'34", 1, "WHERE sName_Gd LIKE '%12''34%'", {8}},
      {"QuoteEndsTheLiteralAttempt", "' OR 1=1 --", 1, "WHERE sName_Gd LIKE '%'' OR 1=1 --%'", {}},
      {"SecondStatementAttempt", "x'); DROP TABLE Goods; --", 1,
       "WHERE sName_Gd LIKE '%x''); DROP TABLE Goods; --%'", {}},
      {"PercentKeepsItsMeaning", "%", 1, "WHERE sName_Gd LIKE '%%%'", {1, 2, 3, 4, 5, 6, 8, 9, 10, 7}},
      {"UnderscoreKeepsItsMeaning", "A_B", 1, "WHERE sName_Gd LIKE '%A_B%'", {9, 10}},
      {"PercentInACode", "x%", 0, "WHERE sCode_Gd LIKE '%x%%'", {8, 9, 10, 7}},
      {"BracketsAreLiteral", "[特价]", 2, "WHERE sSpec_Gd LIKE '%[特价]%'", {7}},
      {"ChineseText", "面粉", 1, "WHERE sName_Gd LIKE '%面粉%'", {1, 2}},
      {"BlanksAreAKeyword", "   ", 1, "WHERE sName_Gd LIKE '%   %'", {}},
      {"QuoteInASpec", "a'b", 2, "WHERE sSpec_Gd LIKE '%a''b%'", {8}},
      // A character code page 936 lacks is narrowed to "?" as the platform narrows window text.
      {"CharacterWithoutACodePage936Form", "面\U0001F600", 1, "WHERE sName_Gd LIKE '%面?%'", {}},
  };
  CSelectGoodsDlg_TN dialog;
  kvtest::RunModal(dialog, [&] {
    for (const HostileCase& c : cases) {
      SCOPED_TRACE(c.name);
      kvtest::Search(dialog, c.keyword, c.field);
      EXPECT_EQ(LastCondition(), c.condition);
      EXPECT_EQ(Ids(GoodsGrid(dialog)), c.ids);
    }
    EXPECT_TRUE(messages.shown.empty());
    dialog.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(book.Query("SELECT COUNT(*) FROM Goods"), "10");
}

TEST_F(SelectGoodsSearchTest, TheSearchQueryIsTheStatedTextWithTheOrdering) {
  WriteSettings("[SelectGoods]\r\nOrderField=Name\r\nOrderAsc=0\r\n");
  CSelectGoodsDlg_TN dialog;
  dialog.AddNoSelectGoods(10);
  kvtest::RunModal(dialog, [&] {
    kvtest::Search(dialog, "B 型", 2 - 1);
    EXPECT_EQ(
        SqlTrace::GoodsQueries().back(),
        "SELECT Goods.nID_Gd, (sName_Gd LIKE '%B 型%') FROM Goods WHERE (sName_Gd LIKE '%B 型%') OR kv_every(256) "
        "ORDER BY sName_Gd DESC, Goods.nID_Gd DESC");
    EXPECT_EQ(Ids(GoodsGrid(dialog)), std::vector<long>{9}) << "excluded goods stay out when they match";
    dialog.EndDialog(IDCANCEL);
  });
}

TEST_F(SelectGoodsSearchTest, AnEmptyKeywordAsksForOneAndFocusesTheEdit) {
  CSelectGoodsDlg_TN dialog;
  kvtest::RunModal(dialog, [&] {
    kvtest::SelectCategory(dialog, 3);
    const size_t before = SqlTrace::GoodsQueries().size();
    kvtest::Search(dialog, "", 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "请输入查询关键字");
    EXPECT_EQ(messages.shown[0].type, MB_ICONINFORMATION | MB_OK);
    EXPECT_EQ(QApplication::focusWidget(), kvtest::Control(dialog, 10010));
    EXPECT_EQ(SqlTrace::GoodsQueries().size(), before);
    EXPECT_EQ(Ids(GoodsGrid(dialog)), (std::vector<long>{1, 2}));
    // The list and its query stay: a title click still reorders the category's goods.
    kvtest::ClickTitle(GoodsGrid(dialog), 1);
    EXPECT_EQ(Ids(GoodsGrid(dialog)), (std::vector<long>{2, 1}));
    dialog.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(Setting("DemandType"), "1");
}

TEST_F(SelectGoodsSearchTest, EnterInTheKeywordEditSearchesAndKeepsTheDialogOpen) {
  CSelectGoodsDlg_TN dialog;
  const INT_PTR result = kvtest::RunModal(dialog, [&] {
    auto* edit = qobject_cast<QLineEdit*>(kvtest::Control(dialog, 10010));
    edit->setFocus();
    QTest::keyClicks(edit, "G00");
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Ids(GoodsGrid(dialog)), (std::vector<long>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(messages.shown.empty()) << "OK would have asked for chosen goods";
  });
  EXPECT_EQ(result, kvtest::kStillOpen);
}

TEST(SelectGoodsTextTest, DoubleQuotesDoublesEveryQuoteByte) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"'", "''"}, {"a''b", "a''''b"}, {"%_[]", "%_[]"},
      // A quote byte after a stray lead byte is doubled too, never taken as a trail byte.
      {"\x81'", "\x81''"},
  };
  for (const auto& [text, doubled] : cases) EXPECT_EQ(DoubleQuotes(text), doubled) << text;
}

// In the child process: each message box reported on standard error.
void ReportMessageBoxes() {
  afx::SetMessageBoxHook([](const CString& text, const CString&, UINT type) {
    std::fprintf(stderr, "<box type=%u>%s</box>\n", type, afx::ToUtf8Lossy(text).c_str());
    return IDOK;
  });
}

// A pasted keyword as long as the edit takes is searched like any other: the book's LIKE
// refuses a pattern over 50,000 bytes (the process would end), and a Chinese character takes 3.
TEST_F(SelectGoodsSearchTest, TheLongestKeywordTheEditTakesIsSearched) {
  book.Exec("INSERT INTO Goods (nID_Gd, nSortID_Gd, sCode_Gd, sName_Gd) VALUES (11, 2, 'L1', '长')");
  std::string pasted;
  for (int i = 0; i < 20000; ++i) pasted += "长";
  CSelectGoodsDlg_TN dialog;
  kvtest::RunModal(dialog, [&] {
    kvtest::Search(dialog, pasted.c_str(), 1);
    EXPECT_EQ(qobject_cast<QLineEdit*>(kvtest::Control(dialog, 10010))->text().size(), 16000);
    ASSERT_EQ(SqlTrace::GoodsQueries().size(), 1u);
    EXPECT_NE(SqlTrace::GoodsQueries()[0].find("LIKE '%长长"), std::string::npos);
    EXPECT_EQ(GoodsGrid(dialog).GetRows(), 1);
    kvtest::Search(dialog, "长", 1);
    EXPECT_EQ(Ids(GoodsGrid(dialog)), std::vector<long>{11});
    EXPECT_TRUE(messages.shown.empty());
    dialog.EndDialog(IDCANCEL);
  });
}

using SelectGoodsSearchDeathTest = SelectGoodsSearchTest;

TEST_F(SelectGoodsSearchDeathTest, EveryDatabaseFailureTakesTheErrorPath) {
  struct DeathCase {
    const char* name;
    const char* damage;  // SQL run on the book before the dialog opens
    std::function<void(CSelectGoodsDlg_TN&)> steps;
    const char* report;
  };
  const DeathCase cases[] = {
      {"TreeWithoutRoot", "UPDATE [Sort] SET sGrade_Sort = '99' WHERE nID_Sort = 1", [](CSelectGoodsDlg_TN&) {},
       "<box type=16>Unknown error 0x800A0BCD"},
      {"ListQueryFails", "DROP TABLE Goods", [](CSelectGoodsDlg_TN& d) { kvtest::SelectCategory(d, 1); },
       "<box type=16>.*no such table: Goods"},
      {"SearchQueryFails", "DROP TABLE Goods", [](CSelectGoodsDlg_TN& d) { kvtest::Search(d, "x", 1); },
       "<box type=16>.*no such table: Goods"},
      {"PriceIsNoNumber", "UPDATE Goods SET deInPrice_Gd = 'abc' WHERE nID_Gd = 3",
       [](CSelectGoodsDlg_TN& d) { kvtest::SelectCategory(d, 2); }, "<box type=16>类型不匹配.*deInPrice_Gd"},
      // A code that is no valid code page 936 text: the SQL text cannot be converted.
      {"CodeThatDoesNotConvert", "",
       [](CSelectGoodsDlg_TN& d) {
         auto* record = reinterpret_cast<ItemSortData*>(kvtest::Tree(d).GetItemData(kvtest::FindCategory(kvtest::Tree(d), 3)));
         record->strGrade = CString("\x81'");
         kvtest::SelectCategory(d, 3);
       },
       "<box type=16>在多字节的目标代码页中"},
  };
  for (const DeathCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          ReportMessageBoxes();
          if (*c.damage) book.Exec(c.damage);
          CSelectGoodsDlg_TN dialog;
          kvtest::RunModal(dialog, [&] { c.steps(dialog); });
          std::fprintf(stderr, "survived\n");
          std::exit(0);
        },
        ::testing::ExitedWithCode(1), c.report);
  }
}

}  // namespace
