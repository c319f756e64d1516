// Writing the changed fields of one snapshot row back to its table, under the optimistic check.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/ado/result_columns.h"
#include "platform/ado/row_store.h"

struct sqlite3;

namespace ado::detail {

struct FieldChange {
  int column = 0;
  OwnedValue value;
};

// Runs UPDATE <table> SET <changed>=<new>... WHERE <key>=<key as read>... AND <changed> IS
// <as read>... on the table that every changed column comes from, with all values bound as
// parameters. Returns the values the table now holds for the changes, in their order.
// Raises: DB_E_CONCURRENCYVIOLATION when no row matched (another writer changed or deleted it;
// nothing is written); E_FAIL when a changed field is no table column, the fields come from more
// than one table, or the key is not among the query's columns; engine errors as RaiseEngine.
std::vector<OwnedValue> WriteRowChanges(sqlite3* db, const std::vector<ResultColumn>& columns, const RowStore& rows,
                                        std::size_t row, const std::vector<FieldChange>& changes);

}  // namespace ado::detail
