// A compiled statement that finalizes itself, and compiling one with the provider's errors.
#pragma once

#include <memory>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace ado::detail {

struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const noexcept;
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Compiles the first statement of `sql`; raises as RaisePrepare. `rest` (when given) receives
// the text after it.
Statement Prepare(sqlite3* db, std::string_view sql, std::string_view* rest = nullptr);

}  // namespace ado::detail
