// A small real book in a temporary folder, opened in the shared slots, with a parent window
// for category trees and a text form of a tree to compare.
#pragma once

#include <string>
#include <vector>

#include "controls/sort_tree.h"
#include "tests/support/book_file.h"

namespace kvtest {

// One [Sort] row; a null text or id is written as SQL NULL.
struct SortRow {
  const char* id;  // "NULL" for NULL
  const char* name;
  const char* code;  // nullptr for NULL
};

class SortBook {
 public:
  // Writes the rows into [Sort] of a fresh book, in the order given, and fills the shared
  // connection and recordset slots with it.
  explicit SortBook(const std::vector<SortRow>& rows);
  ~SortBook();
  SortBook(const SortBook&) = delete;
  SortBook& operator=(const SortBook&) = delete;

  // A plain top-level window to hold trees.
  CWnd& window() { return m_window; }
  // Creates the tree's window as a child of window().
  void CreateWindowFor(CTreeCtrl& tree, UINT id = 1000);

 private:
  BookFile m_book;
  CWnd m_window;
};

// Every item, one line each, indented two spaces a level:
// "<text> #<id> '<code>' <image>/<selected image>" and " open" when expanded; "<text> null"
// for an item without a record.
std::string Render(const CGoodsSortTreeCtrl_TN& tree);

}  // namespace kvtest
