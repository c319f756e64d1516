// The grid's cell store on its own: texts come back byte for byte, and the reclaiming of
// garbage (which renumbers the row slots) keeps every text, link and data word in its row.
#include <gtest/gtest.h>

#include <string>

#include "platform/vlgrid/cell_store.h"

namespace {

using vlgrid::CellStore;

TEST(CellStoreTest, TextsReadBackByteForByte) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"ascii", "A0001"},
      {"code page 936 bytes", "\xB1\xE0\xBA\xC5"},                    // two Chinese characters
      {"not valid code page 936", std::string("\x81\x20\xFF", 3)},  // stored, not judged
      {"embedded zero", std::string("a\0b", 3)},
      {"two-byte length", std::string(200, 'x')},
      {"three-byte length", std::string(20000, 'y')},
      {"own chunk", std::string(300000, 'z')},
  };
  CellStore store;
  store.SetCols(3);
  store.SetRows(2);
  for (const Case& c : cases) {
    store.SetText(1, 2, c.text);
    EXPECT_EQ(store.Text(1, 2), c.text) << c.name;
    EXPECT_EQ(store.Text(1, 1), "") << c.name;
  }
}

// A long list emptied down to its title row drops its rows whole; what stays keeps its texts,
// links and data words, the live bytes count only them, and the next rows start empty.
TEST(CellStoreTest, EmptyingALongListKeepsTheRowsThatStay) {
  CellStore store;
  store.SetCols(3);
  store.SetRows(2);
  store.SetText(0, 1, "title");
  store.SetLink(0, 1, true);
  store.SetText(1, 2, "kept");
  store.SetRowData(1, 11);
  const size_t keptBytes = store.LiveTextBytes();
  store.SetVirtual(true);
  store.SetRows(200000);
  for (int row = 2; row < 200000; row += 97) store.SetText(row, 1, "gone " + std::to_string(row));
  store.SetLink(150001, 2, true);
  store.SetRowData(150001, 5);
  store.SetRows(2);
  EXPECT_TRUE(store.HasDropped()) << "the long list's arrays wait for their release";
  store.ReleaseDropped();
  EXPECT_FALSE(store.HasDropped());
  EXPECT_EQ(store.Rows(), 2);
  EXPECT_EQ(store.Text(0, 1), "title");
  EXPECT_TRUE(store.IsLink(0, 1));
  EXPECT_EQ(store.Text(1, 2), "kept");
  EXPECT_EQ(store.RowData(1), 11u);
  EXPECT_EQ(store.LiveTextBytes(), keptBytes);
  store.SetRows(150002);
  EXPECT_EQ(store.Text(150001, 1), "");
  EXPECT_FALSE(store.IsLink(150001, 2));
  EXPECT_EQ(store.RowData(150001), 0u);
  EXPECT_TRUE(store.IsWaiting(150001));
}

// Rows added in virtual mode have no cells until one gets a text; reclaiming, removing and
// links keep them apart from the rows that have cells.
TEST(CellStoreTest, WaitingRowsGetCellsOnlyWithTheirFirstText) {
  CellStore store;
  store.SetCols(4);
  store.SetRows(3);
  store.SetText(1, 1, "own");
  store.SetVirtual(true);
  store.SetRows(100003);
  EXPECT_TRUE(store.IsWaiting(50000));
  EXPECT_FALSE(store.IsWaiting(2));
  EXPECT_EQ(store.Text(50000, 2), "");
  EXPECT_FALSE(store.SetText(50000, 2, "")) << "an empty text changes nothing";
  EXPECT_TRUE(store.SetText(50000, 2, "filled"));
  EXPECT_FALSE(store.IsLink(70000, 3));
  EXPECT_TRUE(store.SetLink(70000, 3, true));
  store.SetRowData(90000, 7);
  store.RemoveRow(10);
  store.Compact();
  EXPECT_EQ(store.Text(1, 1), "own");
  EXPECT_EQ(store.Text(49999, 2), "filled");
  EXPECT_TRUE(store.IsLink(69999, 3));
  EXPECT_EQ(store.RowData(89999), 7u);
  EXPECT_EQ(store.Text(49998, 2), "");
  EXPECT_TRUE(store.SetText(30000, 1, "later"));
  EXPECT_EQ(store.Text(30000, 1), "later");
  EXPECT_EQ(store.Text(49999, 2), "filled");
}

TEST(CellStoreTest, ReclaimingGarbageKeepsRowsTogether) {
  constexpr int kRows = 3000;
  CellStore store;
  store.SetCols(4);
  store.SetRows(kRows + 1);
  auto text = [](int row, int col, int round) {
    return std::to_string(round) + ":" + std::to_string(row) + "/" + std::to_string(col) + std::string(500, '.');
  };
  for (int r = 1; r <= kRows; ++r) {
    store.SetRowData(r, static_cast<unsigned long>(r) * 10);
    if (r % 7 == 0) store.SetLink(r, 3, true);
  }
  // Each round replaces every text (6 MB), so garbage passes the live data and gets reclaimed;
  // removing every third row between rounds frees slots that later rows then sit in.
  std::vector<int> original(kRows + 1);
  for (int r = 0; r <= kRows; ++r) original[r] = r;
  for (int round = 0; round < 4; ++round) {
    for (int r = 1; r < store.Rows(); ++r)
      for (int c = 1; c < 4; ++c) store.SetText(r, c, text(original[r], c, round));
    EXPECT_LE(store.GarbageTextBytes(), std::max<size_t>(store.LiveTextBytes(), 4u << 20)) << round;
    for (int r = store.Rows() - 1; r >= 1; r -= 3) {
      store.RemoveRow(r);
      original.erase(original.begin() + r);
    }
  }
  store.SetRows(store.Rows() + 5);  // reuses freed slots: they must come back empty
  for (int r = 1; r < store.Rows(); ++r) {
    const bool added = r >= static_cast<int>(original.size());
    const int was = added ? 0 : original[r];
    ASSERT_EQ(store.RowData(r), static_cast<unsigned long>(was) * 10) << r;
    ASSERT_EQ(store.IsLink(r, 3), !added && was % 7 == 0) << r;
    ASSERT_EQ(store.Text(r, 2), added ? "" : text(was, 2, 3)) << r;
  }
  store.Compact();
  EXPECT_EQ(store.Text(1, 1), text(original[1], 1, 3));
}

TEST(CellStoreTest, ChangingTheColumnCountKeepsTheColumnsThatStay) {
  CellStore store;
  store.SetCols(4);
  store.SetRows(3);
  store.SetText(2, 1, "b1");
  store.SetText(2, 3, "b3");
  store.SetLink(2, 3, true);
  store.Column(1)->key = "Code";
  store.SetCols(2);
  store.SetCols(5);
  EXPECT_EQ(store.Text(2, 1), "b1");
  EXPECT_EQ(store.Text(2, 3), "");
  EXPECT_FALSE(store.IsLink(2, 3));
  EXPECT_EQ(store.LookupCol("Code"), 1);
  EXPECT_EQ(store.Column(3)->width, vlgrid::kDefaultColumnWidth);
}

}  // namespace
