// The floor of a list on a server book: a bare libpq loop over the server text the data layer
// sends (the module's text carried over with the book's catalogue), converting the columns the
// list shows as the module converts them: the id to a number, every text and decimal to a code
// page 936 CString.
#pragma once

#include <memory>
#include <string>

#include "bench/kvbench/floor.h"

namespace kvbench {

// On connections of its own to the book (`connectionString`, as the data layer names it). A read
// stopped after `limit` rows reads in single-row mode, so that the rows are taken as the server
// sends them, in the plan the data layer's cursor gets (no parallel plan); Finish then cancels
// the rest. A full read takes the whole answer at once, in the server's own plan.
std::unique_ptr<ListFloor> MakeServerListFloor(const std::string& connectionString, const std::string& serverSql);

}  // namespace kvbench
