// The category tree walk over random [Sort] rows: a real book, a real tree control, and the
// tree it builds compared item by item (text, id, code, images, place) with the placing rules
// run over the same rows in code order: a code two bytes longer than the last placed code that
// extends it goes below; a shorter one of even length whose parent part matches the last code's
// climbs back; one of the same length is a sibling; anything else is skipped.
#include <sqlite3.h>

#include <QApplication>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/sort_tree.h"
#include "frame/shared_state.h"
#include "fuzz/fuzz_check.h"
#include "host/book/book_generator.h"

namespace {

struct Row {
  long id;
  std::string code;
};

struct Node {
  long id;
  std::string code;
  int image;
  std::vector<Node> children;
};

std::string RenderNodes(const std::vector<Node>& nodes, int depth) {
  std::string out;
  for (const Node& n : nodes) {
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + "n" + std::to_string(n.id) + " #" +
           std::to_string(n.id) + " '" + n.code + "' " + std::to_string(n.image) + "\n";
    out += RenderNodes(n.children, depth + 1);
  }
  return out;
}

// The placing rules over the rows in code order, below a root with the empty code and id 1.
std::string Expected(std::vector<Row> rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.code < b.code; });
  std::vector<Node> top{{1, "", 0, {}}};
  // Paths of indexes from the top level: the last item, and the stack of its ancestors.
  std::vector<std::size_t> last{0};
  std::string lastCode;
  auto childrenOf = [&](const std::vector<std::size_t>& path) -> std::vector<Node>& {
    std::vector<Node>* level = &top;
    for (std::size_t i : path) level = &(*level)[i].children;
    return *level;
  };
  for (const Row& row : rows) {
    const std::size_t n = row.code.size(), m = lastCode.size();
    std::vector<std::size_t> parent;  // empty: the top level
    if (n > m) {
      if (n - m != 2 || row.code.compare(0, m, lastCode) != 0) continue;
      parent = last;
    } else if (n < m) {
      if (n < 2 || (m - n) % 2 != 0 || row.code.compare(0, n - 2, lastCode, 0, n - 2) != 0) continue;
      parent.assign(last.begin(), last.end() - static_cast<long>((m - n) / 2) - 1);
    } else {
      parent.assign(last.begin(), last.end() - 1);
    }
    std::vector<Node>& level = childrenOf(parent);
    level.push_back({row.id, row.code, 1, {}});
    last = parent;
    last.push_back(level.size() - 1);
    lastCode = row.code;
  }
  return RenderNodes(top, 0);
}

std::string RenderTree(const CGoodsSortTreeCtrl_TN& tree, HTREEITEM first, int depth) {
  std::string out;
  for (HTREEITEM item = first; item; item = tree.GetNextSiblingItem(item)) {
    int image = -1, selected = -1;
    tree.GetItemImage(item, image, selected);
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + CString(tree.GetItemText(item)).GetString() +
           " #" + std::to_string(tree.GetItemSortID(item)) + " '" + tree.GetItemSortGrade(item).GetString() + "' " +
           std::to_string(image) + (image == selected ? "" : "/" + std::to_string(selected)) + "\n";
    out += RenderTree(tree, tree.GetChildItem(item), depth + 1);
  }
  return out;
}

struct Fixture {
  std::string folder;
  sqlite3* db = nullptr;
  CWnd window;
  Fixture() {
    folder = (std::filesystem::temp_directory_path() / "kvfuzz-XXXXXX").string();
    if (!mkdtemp(folder.data())) kvfuzz::Fail("mkdtemp failed");
    const std::string path = folder + "/book.db";
    std::string error;
    if (!book::CreateEmptyBook(path, &error)) kvfuzz::Fail("cannot write a book: " + error);
    // The fixture lives for the whole run; its folder goes when the process ends.
    static std::string removeAtExit;
    removeAtExit = folder;
    std::atexit([] { std::filesystem::remove_all(removeAtExit); });
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) kvfuzz::Fail("cannot open the book");
    KVCtn().CreateInstance("ADODB.Connection");
    KVCtn()->Open(path.c_str(), "", "", -1);
    KVSet().CreateInstance("ADODB.Recordset");
    if (!window.Create(nullptr, "trees", WS_OVERLAPPEDWINDOW, RECT{0, 0, 400, 300}, nullptr, 0))
      kvfuzz::Fail("cannot create the window");
  }
  void Fill(const std::vector<Row>& rows) {
    sqlite3_exec(db, "BEGIN; DELETE FROM [Sort]; INSERT INTO [Sort] VALUES (1, 'n1', '')", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO [Sort] (nID_Sort, sName_Sort, sGrade_Sort) VALUES (?1, ?2, ?3)", -1, &st,
                       nullptr);
    for (const Row& row : rows) {
      const std::string name = "n" + std::to_string(row.id);
      sqlite3_bind_int64(st, 1, row.id);
      sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, row.code.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) != SQLITE_DONE) kvfuzz::Fail("cannot store a row");
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) kvfuzz::Fail("cannot store the rows");
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  new QApplication(*argc, *argv);
  return 0;
}

// Input: each byte adds a character to the code of the current row ('0' to '3', 'a', 'A') or
// ends the row; rows get the ids 2, 3, ... in input order.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture* fixture = new Fixture;
  static const char kAlphabet[] = "0123aA";
  std::vector<Row> rows{{2, ""}};
  for (std::size_t i = 0; i < size && rows.size() < 300; ++i) {
    const unsigned b = data[i] % 8;
    if (b < 6) rows.back().code.push_back(kAlphabet[b]);
    else rows.push_back({static_cast<long>(rows.size()) + 2, ""});
  }
  if (size == 0) rows.clear();
  fixture->Fill(rows);

  CGoodsSortTreeCtrl_TN tree;
  if (!tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, RECT{0, 0, 200, 300}, &fixture->window, 1000))
    kvfuzz::Fail("cannot create the tree");
  tree.CreateSortTree(false);
  const std::string got = RenderTree(tree, tree.GetRootItem(), 0), want = Expected(rows);
  tree.DestroyWindow();

  std::string codes;
  for (const Row& row : rows) codes += " '" + row.code + "'";
  kvfuzz::Check(got == want, "rows" + codes + " built\n" + got + "instead of\n" + want);
  return 0;
}
