// What the data layer knows of each column of a query: its name, where it comes from and how
// its values convert. Read once per Open.
#pragma once

#include <string>
#include <vector>

#include "platform/ado/column_type.h"

struct sqlite3_stmt;

namespace ado::detail {

struct ResultColumn {
  std::string name;      // as the query names it
  std::string database;  // origin schema ("main"), table and column; empty for an expression
  std::string table;
  std::string origin;
  ColumnType type;  // from the origin column's declared type

  bool SameOrigin(const ResultColumn& other) const {
    return !table.empty() && table == other.table && database == other.database && origin == other.origin;
  }
};

std::vector<ResultColumn> DescribeColumns(sqlite3_stmt* statement);

}  // namespace ado::detail
