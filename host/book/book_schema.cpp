#include "host/book/book_schema.h"

#include <sqlite3.h>

namespace book {

bool ApplySchema(sqlite3* db, std::string* error) {
  const std::string text(SchemaSql());
  char* message = nullptr;
  if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  if (error) *error = std::string("schema: ") + (message ? message : sqlite3_errmsg(db));
  sqlite3_free(message);
  return false;
}

bool ApplyPlannerStatistics(sqlite3* db, std::string* error) {
  // "rows, rows per distinct value of the first column", as ANALYZE measures them on the scale
  // book of that size.
  static constexpr const char* kStatistics =
      "ANALYZE sqlite_schema;"  // creates sqlite_stat1 without analysing anything
      "DELETE FROM sqlite_stat1;"
      "INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES"
      " ('Sort', 'Sort_Grade', '20000 1'),"
      " ('Sort', 'Sort_GradePrefix', '20000 1'),"
      " ('Goods', 'Goods_SortID', '1000000 50 1'),"
      " ('Goods', 'Goods_Code', '1000000 1 1 1 1 1'),"
      " ('Goods', 'Goods_Name', '1000000 50 1 1'),"
      " ('Goods', 'Goods_Spec', '1000000 250 1 1');";
  char* message = nullptr;
  if (sqlite3_exec(db, kStatistics, nullptr, nullptr, &message) == SQLITE_OK) return true;
  if (error) *error = std::string("planner statistics: ") + (message ? message : sqlite3_errmsg(db));
  sqlite3_free(message);
  return false;
}

}  // namespace book
