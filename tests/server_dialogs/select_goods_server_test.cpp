// The goods selection dialog on a server book: the same tree, lists, orderings and keyword
// searches as on the embedded book it was copied from.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frame/shared_state.h"
#include "host/book/pg_book.h"
#include "platform/ado/open_observer.h"
#include "tests/dialogs/select_goods/select_goods_fixture.h"
#include "tests/platform/ado_pg/pg_server.h"
#include "tests/support/connection.h"
#include "tests/support/gui_test.h"

namespace {

using kvtest::GoodsGrid;
using kvtest::Ids;
using kvtest::Rows;

// Goods whose texts hold the characters that mean something in SQL or in a LIKE pattern.
const char kHostileGoods[] =
    "INSERT INTO Goods (nID_Gd, nSortID_Gd, sCode_Gd, sName_Gd, sSpec_Gd, sUnit_Gd) VALUES"
    " (7, 2, 'X_1', '100% 果汁', '[特价]', '瓶'),"
    " (8, 2, 'X%2', '12''34 饼干', 'a''b', '包'),"
    " (9, 2, 'XA1', 'A_B 型', '2L', '个'),"  // no tie with goods 4 when ordered by specification
    " (10, 2, 'XB', 'AxB 型', '', '个'),"
    " (11, 4, 'x\\1', 'abc 饮料', 'ABC', '瓶'),"
    // Code page 936 puts 阿 (B0A2) before 张 (D5C5); Unicode the other way round.
    " (12, 2, 'Y1', '张记', '张', '包'), (13, 2, 'Y2', '阿记', '阿', '包')";

class SelectGoodsOnServerTest : public kvtest::SelectGoodsTest {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG_SERVER();
    kvtest::SelectGoodsTest::SetUp();
    book.Exec(kHostileGoods);
    server.emplace();
    ASSERT_TRUE(server->ok());
    std::string error;
    ASSERT_TRUE(book::CopyBookToServer(book.path(), server->connectionString(), nullptr, &error)) << error;
    UseServer(true);
  }
  void UseServer(bool onServer) {
    KVSet() = nullptr;
    KVCtn() = kvtest::Connect(onServer ? server->connectionString() : book.path());
    KVSet().CreateInstance("ADODB.Recordset");
  }
  std::optional<kvtest::ServerDatabase> server;
};

TEST_F(SelectGoodsOnServerTest, KeywordsFindWhatTheyFindOnTheEmbeddedBook) {
  const struct {
    const char* keyword;  // UTF-8, as typed
    int field;            // 0 code, 1 name, 2 specification
    std::vector<long> ids;  // ordered by code
  } cases[] = {
      {"'", 1, {5, 8}},
      {"12'34", 1, {8}},
      {"' OR 1=1 --", 1, {}},
      {"x'); DROP TABLE Goods; --", 1, {}},
      {"%", 1, {1, 2, 3, 4, 5, 6, 8, 9, 10, 7, 12, 13, 11}},
      {"A_B", 1, {9, 10}},
      {"x%", 0, {8, 9, 10, 7, 11}},
      {"[特价]", 2, {7}},
      {"面粉", 1, {1, 2}},
      {"ABC", 1, {11}},   // ASCII letters without regard to case
      {"x\\1", 0, {11}},  // a backslash is an ordinary character
      {"   ", 1, {}},
      {"a'b", 2, {8}},
      // Searches of names and specifications that the characters' index serves.
      {"AbC 饮", 1, {11}},
      {"0% 果", 1, {7}},
      {"_记", 1, {12, 13}},
      {"记_", 1, {}},
      {"汁", 1, {4, 7}},
      {"kG", 2, {1, 2, 3}},
      {"装", 2, {6}},
  };
  for (bool onServer : {true, false}) {
    SCOPED_TRACE(onServer ? "server" : "embedded");
    UseServer(onServer);
    CSelectGoodsDlg_TN dialog;
    kvtest::RunModal(dialog, [&] {
      for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        kvtest::Search(dialog, c.keyword, c.field);
        EXPECT_EQ(Ids(GoodsGrid(dialog)), c.ids);
      }
      dialog.EndDialog(IDCANCEL);
    });
  }
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(server->Query("SELECT count(*) FROM \"Goods\""), "13");
}

TEST_F(SelectGoodsOnServerTest, TheTreeListsAndOrderingsAreThoseOfTheEmbeddedBook) {
  // What the dialog shows along one road: branches, a title click each way, a search.
  auto walk = [&] {
    WriteSettings("");  // the dialog keeps its ordering in the settings: each walk starts afresh
    std::vector<std::vector<std::string>> seen;
    CSelectGoodsDlg_TN dialog;
    kvtest::RunModal(dialog, [&] {
      for (long category : {1L, 2L, 3L, 4L, 5L}) {
        kvtest::SelectCategory(dialog, category);
        seen.push_back(Rows(GoodsGrid(dialog)));
      }
      kvtest::SelectCategory(dialog, 1);
      for (int title : {2, 2, 3, 3, 1}) {
        kvtest::ClickTitle(GoodsGrid(dialog), title);
        seen.push_back(Rows(GoodsGrid(dialog)));
      }
      kvtest::Search(dialog, "型", 1);
      seen.push_back(Rows(GoodsGrid(dialog)));
      kvtest::Search(dialog, "记", 1);
      kvtest::ClickTitle(GoodsGrid(dialog), 2);  // by name
      const std::vector<long> ids = Ids(GoodsGrid(dialog));
      EXPECT_EQ(ids, std::vector<long>({13, 12})) << "names in code page 936 order";
      seen.push_back(Rows(GoodsGrid(dialog)));
      kvtest::ClickTitle(GoodsGrid(dialog), 3);  // by specification
      seen.push_back(Rows(GoodsGrid(dialog)));
      dialog.EndDialog(IDCANCEL);
    });
    return seen;
  };
  const auto onServer = walk();
  UseServer(false);
  const auto embedded = walk();
  ASSERT_EQ(onServer.size(), embedded.size());
  for (size_t i = 0; i < embedded.size(); ++i) {
    EXPECT_EQ(onServer[i], embedded[i]) << "step " << i;
    EXPECT_FALSE(embedded[i].empty()) << "step " << i;
  }
  EXPECT_TRUE(messages.shown.empty());
}

// A list longer than the server's first answer: its ids come in fetches of the read cursor, in
// the order a full read of the same query on the same book gives (ties included), its cells by id.
class LongListOnServerTest : public kvtest::SelectGoodsTest {
 protected:
  static constexpr int kGoods = 12000;
  void SetUp() override {
    KV_REQUIRE_PG_SERVER();
    kvtest::SelectGoodsTest::SetUp();
    book.Exec("WITH RECURSIVE n(i) AS (SELECT 7 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kGoods + 6) +
              ") INSERT INTO Goods (nID_Gd, nSortID_Gd, sCode_Gd, sName_Gd, sSpec_Gd, sUnit_Gd, deInPrice_Gd)"
              " SELECT i, 3 + i % 2, printf('H%03d', i % 97), '货' || (i % 13), i % 7, '个', i * 1.5 FROM n");
    server.emplace();
    ASSERT_TRUE(server->ok());
    std::string error;
    ASSERT_TRUE(book::CopyBookToServer(book.path(), server->connectionString(), nullptr, &error)) << error;
    ado::SetOpenObserver([this](const ado::OpenCall& call) {
      if (call.sourceUtf8.find(" ORDER BY ") != std::string::npos) lastList = call.sourceUtf8;
    });
  }
  void TearDown() override {
    ado::SetOpenObserver(nullptr);
    kvtest::SelectGoodsTest::TearDown();
  }
  void Use(bool onServer) {
    KVSet() = nullptr;
    KVCtn() = kvtest::Connect(onServer ? server->connectionString() : book.path());
    KVSet().CreateInstance("ADODB.Recordset");
  }
  std::optional<kvtest::ServerDatabase> server;
  std::string lastList;
};

TEST_F(LongListOnServerTest, TheIdsAreThoseOfTheFullReadInItsOrder) {
  Use(true);
  CSelectGoodsDlg_TN dialog;
  dialog.AddNoSelectGoods(9000);
  kvtest::RunModal(dialog, [&] {
    const auto check = [&](const char* step) {
      SCOPED_TRACE(step);
      kvtest::FinishFill(GoodsGrid(dialog));
      std::vector<long> expected = kvtest::FullReadIds(kvtest::FullListQuery(lastList, false));
      std::erase(expected, 9000L);
      EXPECT_GT(expected.size(), 4096u);
      EXPECT_EQ(Ids(GoodsGrid(dialog)), expected);
      // A row far beyond the first screen reads its cells by id.
      const int row = GoodsGrid(dialog).GetRows() - 100;
      const unsigned long id = GoodsGrid(dialog).GetRowData(row);
      char code[16];
      std::snprintf(code, sizeof code, "H%03lu", id % 97);
      EXPECT_EQ(GoodsGrid(dialog).GetCellValue(row, 1).ToUtf8(), code) << id;
    };
    kvtest::SelectCategory(dialog, 1);
    check("root by code");
    kvtest::ClickTitle(GoodsGrid(dialog), 2);
    check("by name");
    kvtest::ClickTitle(GoodsGrid(dialog), 2);
    check("by name, descending");
    kvtest::Search(dialog, "货", 1);
    check("a search");
    dialog.EndDialog(IDCANCEL);
  });
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(LongListOnServerTest, AGoodsItemDeletedAfterTheClickKeepsItsRowEmpty) {
  Use(true);
  CSelectGoodsDlg_TN dialog;
  kvtest::RunModal(dialog, [&] {
    kvtest::SelectCategory(dialog, 1);
    kvtest::FinishFill(GoodsGrid(dialog));
    CVeloraGrid& grid = GoodsGrid(dialog);
    const std::vector<long> listed = Ids(grid);
    ASSERT_EQ(listed.size(), static_cast<size_t>(kGoods + 5));
    server->Query("DELETE FROM \"Goods\" WHERE \"nID_Gd\" = " + std::to_string(listed[10000]));
    EXPECT_EQ(Ids(grid), listed);
    EXPECT_EQ(Rows(grid)[10000], std::to_string(listed[10000]) + " - - - - - - -");
    EXPECT_NE(Rows(grid)[10001].find(" 个 "), std::string::npos);
    dialog.EndDialog(IDCANCEL);
  });
  // The read cursor is gone with the list: the connection takes a transaction again.
  KVCtn()->BeginTrans();
  KVCtn()->CommitTrans();
  EXPECT_TRUE(messages.shown.empty());
}

// A host may run the dialog inside a transaction of its own: the list reads in it, and the
// transaction ends as the host says.
TEST_F(LongListOnServerTest, AListInsideTheHostsTransactionReadsThere) {
  Use(true);
  KVCtn()->BeginTrans();
  CSelectGoodsDlg_TN dialog;
  kvtest::RunModal(dialog, [&] {
    kvtest::SelectCategory(dialog, 1);
    kvtest::FinishFill(GoodsGrid(dialog));
    EXPECT_EQ(GoodsGrid(dialog).GetRows(), kGoods + 5 + 1);
    dialog.EndDialog(IDCANCEL);
  });
  KVCtn()->CommitTrans();
  KVCtn()->BeginTrans();
  KVCtn()->RollbackTrans();
  EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
