/*
 * Loads category rows into a database, opens it through the shared connection slot and renders
 * trees as text. The constructor also creates the parent window, so a book must exist before any
 * tree window. Rendering goes depth first, parents before their children.
 */
#include "tests/controls/sort_tree/sort_tree_fixture.h"

#include <gtest/gtest.h>

#include "frame/shared_state.h"
#include "tests/support/connection.h"

namespace kvtest {

namespace {
std::string Quoted(const char* text) { return text ? "'" + std::string(text) + "'" : "NULL"; }

// Loops over siblings and recurses into children; a null first item ends the branch. Depth 2
// indents by four spaces.
void RenderInto(const CGoodsSortTreeCtrl_TN& tree, HTREEITEM first, int depth, std::string& out) {
  for (HTREEITEM item = first; item; item = tree.GetNextSiblingItem(item)) {
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + CString(tree.GetItemText(item)).ToUtf8();
    if (tree.IsNullItem(item)) {
      out += " null";
    } else {
      int image = -1, selected = -1;
      tree.GetItemImage(item, image, selected);
      out += " #" + std::to_string(tree.GetItemSortID(item)) + " '" + tree.GetItemSortGrade(item).ToUtf8() + "' " +
             std::to_string(image) + "/" + std::to_string(selected);
    }
    if (tree.GetItemState(item, TVIS_EXPANDED)) out += " open";
    out += "\n";
    RenderInto(tree, tree.GetChildItem(item), depth + 1, out);
  }
}
}  // namespace

SortBook::SortBook(const std::vector<SortRow>& rows) {
  // The book's key column cannot hold NULL; a case that needs one gets a table without the key.
  for (const SortRow& row : rows) {
    // Runs before any insert, so dropping the table loses none of these rows.
    if (std::string(row.id) == "NULL") {
      m_book.Exec("DROP TABLE [Sort]");
      m_book.Exec("CREATE TABLE [Sort] (nID_Sort INTEGER, sName_Sort TEXT, sGrade_Sort TEXT)");
      break;
    }
  }
  for (const SortRow& row : rows) {
    // The id goes in unquoted, so "NULL" becomes SQL NULL.
    m_book.Exec("INSERT INTO [Sort] (nID_Sort, sName_Sort, sGrade_Sort) VALUES (" + std::string(row.id) + ", " +
                Quoted(row.name) + ", " + Quoted(row.code) + ")");
  }
  KVCtn() = Connect(m_book.path());
  KVSet().CreateInstance("ADODB.Recordset");
  // EXPECT, because gtest's ASSERT macros cannot be used in a constructor.
  EXPECT_TRUE(m_window.Create(nullptr, "trees", WS_OVERLAPPEDWINDOW, RECT{0, 0, 400, 300}, nullptr, 0));
}

SortBook::~SortBook() {
  // The slots outlive this object, so both are cleared, recordset before connection.
  KVSet() = nullptr;
  KVCtn() = nullptr;
}

void SortBook::CreateWindowFor(CTreeCtrl& tree, UINT id) {
  // A failure returns only from this function; the caller carries on.
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                          RECT{0, 0, 200, 300}, &m_window, id));
}

std::string Render(const CGoodsSortTreeCtrl_TN& tree) {
  std::string out;
  RenderInto(tree, tree.GetRootItem(), 0, out);
  return out;
}

}  // namespace kvtest
