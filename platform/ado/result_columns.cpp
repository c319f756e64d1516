/*
 * Copies a statement's column metadata into owned strings, so the names outlive the statement.
 */
#include "platform/ado/result_columns.h"

#include <sqlite3.h>

namespace ado::detail {
namespace {
// SQLite gives null for the origin of an expression; it becomes an empty string, and SameOrigin
// relies on an empty table name to rule such columns out.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }
}  // namespace

std::vector<ResultColumn> DescribeColumns(sqlite3_stmt* statement) {
  const int count = sqlite3_column_count(statement);
  std::vector<ResultColumn> columns(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    ResultColumn& c = columns[static_cast<size_t>(i)];
    c.name = Text(sqlite3_column_name(statement, i));
    c.database = Text(sqlite3_column_database_name(statement, i));
    c.table = Text(sqlite3_column_table_name(statement, i));
    c.origin = Text(sqlite3_column_origin_name(statement, i));
    c.type = ClassifyDeclaredType(sqlite3_column_decltype(statement, i));
  }
  return columns;
}

}  // namespace ado::detail
