// The packed rows of a snapshot: rows of every size land whole in the arena's blocks, rewritten
// rows read back with their new cell, and a store emptied for the next query reads that query's
// rows alone.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ado/row_store.h"

namespace {

using ado::detail::CellType;
using ado::detail::RowStore;
using ado::detail::ValueView;

struct Row {
  std::int64_t id;
  std::string text;  // empty: NULL
  double real;
};

// Rows whose texts grow past the first blocks' size, so that rows are cut at block ends.
std::vector<Row> MakeRows(int count, int seed) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const std::size_t length = static_cast<std::size_t>((i * 37 + seed) % 61) + (i % 500 == 499 ? 40000u : 0u);
    rows.push_back({std::int64_t{i} * 1000003 - 7 * seed, std::string(length, static_cast<char>('a' + (i + seed) % 26)),
                    i * 0.5 - seed});
  }
  return rows;
}

class RowStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(sqlite3_open(":memory:", &m_db), SQLITE_OK); }
  void TearDown() override { sqlite3_close(m_db); }

  // Appends the rows to `store` through a statement over them, as the recordset does.
  void Fill(RowStore& store, const std::vector<Row>& rows) {
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(m_db, "SELECT ?1, ?2, ?3", -1, &statement, nullptr), SQLITE_OK);
    store.Reset(3);
    for (const Row& row : rows) {
      sqlite3_reset(statement);
      sqlite3_bind_int64(statement, 1, row.id);
      if (row.text.empty()) sqlite3_bind_null(statement, 2);
      else sqlite3_bind_text(statement, 2, row.text.data(), static_cast<int>(row.text.size()), SQLITE_STATIC);
      sqlite3_bind_double(statement, 3, row.real);
      ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
      store.AppendRow(statement);
    }
    sqlite3_finalize(statement);
  }

  static void ExpectRows(const RowStore& store, const std::vector<Row>& rows) {
    ASSERT_EQ(store.RowCount(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const ValueView id = store.Get(r, 0), text = store.Get(r, 1), real = store.Get(r, 2);
      ASSERT_EQ(id.type, CellType::Integer) << r;
      EXPECT_EQ(id.integer, rows[r].id) << r;
      EXPECT_EQ(text.type, rows[r].text.empty() ? CellType::Null : CellType::Text) << r;
      ASSERT_EQ(text.bytes, rows[r].text) << r;
      EXPECT_EQ(real.real, rows[r].real) << r;
    }
  }

  sqlite3* m_db = nullptr;
};

TEST_F(RowStoreTest, RowsOfEverySizeReadBackWholeAcrossBlocksAndRowChunks) {
  RowStore store;
  const std::vector<Row> rows = MakeRows(9000, 1);  // past two chunks of row starts
  Fill(store, rows);
  ExpectRows(store, rows);
}

TEST_F(RowStoreTest, ARewrittenRowReadsItsNewCellAndTheOthersStay) {
  RowStore store;
  std::vector<Row> rows = MakeRows(3000, 2);
  Fill(store, rows);
  const std::string longText(70000, 'z');  // larger than any block so far
  for (std::size_t r : {std::size_t{0}, std::size_t{1499}, std::size_t{2999}, std::size_t{0}}) {
    rows[r].text = r == 1499 ? longText : "new " + std::to_string(r);
    store.Set(r, 1, ValueView{CellType::Text, 0, 0, rows[r].text});
  }
  // A cell set from the store's own bytes.
  const ValueView own = store.Get(5, 1);
  store.Set(6, 1, own);
  rows[6].text = rows[5].text;
  ExpectRows(store, rows);
}

TEST_F(RowStoreTest, AnEmptiedStoreHoldsTheNextQuerysRowsAlone) {
  RowStore store;
  for (int query = 0; query < 4; ++query) {
    // Large, small, large, small: kept and freed blocks alike are written over.
    const std::vector<Row> rows = MakeRows(query % 2 ? 7 : 6000, 10 + query);
    Fill(store, rows);
    ExpectRows(store, rows);
  }
  store.Reset(3);
  EXPECT_EQ(store.RowCount(), 0u);
}

}  // namespace
