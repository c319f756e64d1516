// Test helpers for generated books: a read-only look into a book and the checks that every book
// must pass (System rows, category tree, goods references).
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

struct sqlite3;

namespace book_test {

using Cell = std::optional<std::string>;  // nullopt for SQL NULL
using Row = std::vector<Cell>;

// A book opened read-only. Query results come back as text; a failing statement fails the test.
class BookReader {
 public:
  explicit BookReader(const std::string& path);
  ~BookReader();
  BookReader(const BookReader&) = delete;
  BookReader& operator=(const BookReader&) = delete;

  std::vector<Row> Rows(const std::string& sql) const;
  std::vector<std::string> Column(const std::string& sql) const;  // first column, NULL as ""
  long long Int(const std::string& sql) const;
  // Declared types of the result columns of `sql`, by column name.
  std::vector<std::pair<std::string, std::string>> DeclaredTypes(const std::string& sql) const;
  std::string QueryPlan(const std::string& sql) const;  // one detail per line

 private:
  sqlite3* db_ = nullptr;
};

struct TreeShape {
  std::vector<int> levels;     // categories on each level (index 0: the root's level)
  std::set<int> leafLevels;    // levels on which categories without children stand
};

// Checks the grade-code tree: one root with the empty code, codes unique and of even length,
// every parent code present. Returns its shape; records failures in the running test.
TreeShape CheckCategoryTree(const BookReader& book);

// Checks the two System rows and that every goods item refers to an existing category.
void CheckBookBasics(const BookReader& book);

}  // namespace book_test
