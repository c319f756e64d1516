// The floors: bare sqlite3 prepare/step loops over the exact query text the module runs, reading
// the columns the module reads as text and copying them out.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kvbench {

// The 8 fields of a goods list row.
inline constexpr const char* kListFields[] = {"nID_Gd",   "sCode_Gd", "sName_Gd",     "sSpec_Gd",
                                              "sName_Sort", "sUnit_Gd", "deInPrice_Gd", "deOutPrice_Gd"};

// One text per row: the 8 fields' texts, each followed by a unit separator.
using ListRows = std::vector<std::string>;
// Runs `sql` on `db`; fills `rows`, stopping after `limit` rows when it is given.
void ReadListRows(sqlite3* db, const std::string& sql, ListRows& rows, size_t limit = SIZE_MAX);

// The bare loop of a list over the text the data layer ran on the book, on a connection of its
// own: sqlite3 on a book file, libpq on a server book (server_floor.h).
class ListFloor {
 public:
  virtual ~ListFloor() = default;
  // The timed part: runs the text and fills `rows`, stopping after `limit` rows.
  virtual void Read(ListRows& rows, size_t limit) = 0;
  // Ends a query stopped before its end, outside the clock; nothing when there is none.
  virtual void Finish() {}
};
// ReadListRows over `sql` on a bare connection to the book file (OpenBare).
std::unique_ptr<ListFloor> MakeFileListFloor(const std::string& path, const std::string& sql);

struct SortRow {
  long id;
  std::string name;
  std::string grade;
};
// The two queries of the category tree's building: the root row, then every other row in code
// order.
void ReadSortRows(sqlite3* db, std::vector<SortRow>& rows);

}  // namespace kvbench
