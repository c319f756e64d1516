/*
 * Reads a generated book through SQLite and returns results as text for the tests to compare. Rows
 * runs a statement to its end, and Column, Int and QueryPlan are built on it; the two checks at
 * the end use these queries to examine the category tree and the basic content. Failures are
 * recorded in the running test, which goes on with a substitute result such as no rows or -1.
 */
#include "tests/host/book/book_reader.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/ado/collations.h"

namespace book_test {

BookReader::BookReader(const std::string& path) {
  // SQLite normally gives back a handle even when opening fails, so the error text can be read
  // from db_ and the destructor still has to close it.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db_);
  // Collations belong to the connection and not to the file, so they are registered before the
  // first query; a statement that needs an unknown one does not compile.
  ado::RegisterBookCollations(db_);
}

BookReader::~BookReader() { sqlite3_close(db_); }

std::vector<Row> BookReader::Rows(const std::string& sql) const {
  std::vector<Row> rows;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
    return rows;
  }
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    Row row;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      // NULL is tested before the text is fetched, since sqlite3_column_text gives a null pointer
      // for it, from which no string can be built.
      if (sqlite3_column_type(stmt, i) == SQLITE_NULL) {
        row.emplace_back();
      } else {
        row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
      }
    }
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
  sqlite3_finalize(stmt);
  return rows;
}

std::vector<std::string> BookReader::Column(const std::string& sql) const {
  std::vector<std::string> values;
  for (const Row& row : Rows(sql)) values.push_back(row.empty() ? "" : row[0].value_or(""));
  return values;
}

long long BookReader::Int(const std::string& sql) const {
  const std::vector<std::string> values = Column(sql);
  if (values.size() != 1) {
    ADD_FAILURE() << sql << ": " << values.size() << " rows";
    return -1;
  }
  return std::stoll(values[0]);
}

// The statement is prepared but not stepped, as the declared types are known after compiling. A
// result column that is an expression has none and gets "".
std::vector<std::pair<std::string, std::string>> BookReader::DeclaredTypes(
    const std::string& sql) const {
  std::vector<std::pair<std::string, std::string>> types;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
    return types;
  }
  for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
    const char* type = sqlite3_column_decltype(stmt, i);
    types.emplace_back(sqlite3_column_name(stmt, i), type ? type : "");
  }
  sqlite3_finalize(stmt);
  return types;
}

std::string BookReader::QueryPlan(const std::string& sql) const {
  std::string plan;
  for (const Row& row : Rows("EXPLAIN QUERY PLAN " + sql)) plan += row.at(3).value_or("") + "\n";
  return plan;
}

TreeShape CheckCategoryTree(const BookReader& book) {
  TreeShape shape;
  std::set<std::string> codes;
  int roots = 0;
  for (const Row& row : book.Rows("SELECT sGrade_Sort, sName_Sort FROM [Sort]")) {
    if (!row[0] || !row[1]) {
      ADD_FAILURE() << "category with a NULL code or name";
      continue;
    }
    const std::string& code = *row[0];
    if (code.empty()) ++roots;
    EXPECT_EQ(code.size() % 2, 0u) << "odd code " << code;
    EXPECT_TRUE(codes.insert(code).second) << "code twice: " << code;
    EXPECT_FALSE(row[1]->empty()) << "no name for " << code;
    // Two characters make one level: "" is level 0 and "010203" is level 3, with "0102" as its
    // parent.
    const std::size_t level = code.size() / 2;
    if (shape.levels.size() <= level) shape.levels.resize(level + 1);
    ++shape.levels[level];
  }
  EXPECT_EQ(roots, 1);
  std::set<std::string> parents;
  // Parents are looked up after all codes are collected, since the rows come in no fixed order and
  // a child may precede its parent.
  for (const std::string& code : codes) {
    if (code.empty()) continue;
    const std::string parent = code.substr(0, code.size() - 2);
    EXPECT_TRUE(codes.count(parent)) << "no parent for " << code;
    parents.insert(parent);
  }
  for (const std::string& code : codes) {
    if (!parents.count(code)) shape.leafLevels.insert(static_cast<int>(code.size() / 2));
  }
  return shape;
}

void CheckBookBasics(const BookReader& book) {
  EXPECT_EQ(book.Column("SELECT sValue_Sys FROM System WHERE sKey_Sys='DataName'"),
            std::vector<std::string>{"Kornval"});
  EXPECT_EQ(book.Column("SELECT sValue_Sys FROM System WHERE sKey_Sys='DataVer'"),
            std::vector<std::string>{"201001"});
  // The left join keeps goods without a matching category and gives them a NULL nID_Sort, so these
  // are what is counted.
  EXPECT_EQ(book.Int("SELECT COUNT(*) FROM Goods LEFT JOIN [Sort] ON nID_Sort=nSortID_Gd "
                     "WHERE nID_Sort IS NULL"),
            0)
      << "goods in a category that does not exist";
  EXPECT_EQ(book.Column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

}  // namespace book_test
