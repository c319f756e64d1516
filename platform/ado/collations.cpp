#include "platform/ado/collations.h"

// Compiled into the data layer and, with KV_SQLITE_EXTENSION, into the loadable extension, where
// the engine's functions are reached through the table the loading engine hands over.
#ifdef KV_SQLITE_EXTENSION
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

#include <string_view>

#include "platform/win32/codepage.h"

namespace ado {
namespace {

int CompareGbk(void*, int lengthA, const void* a, int lengthB, const void* b) {
  // The lengths are passed on because SQLite's texts need not end in NUL.
  return win32::CompareGbkOrder(std::string_view(static_cast<const char*>(a), static_cast<size_t>(lengthA)),
                                std::string_view(static_cast<const char*>(b), static_cast<size_t>(lengthB)));
}

}  // namespace

int RegisterBookCollations(sqlite3* db) {
  return sqlite3_create_collation_v2(db, kGbkCollation, SQLITE_UTF8, nullptr, CompareGbk, nullptr);
}

}  // namespace ado
