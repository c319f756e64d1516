// kvgbk: the book's collations as a loadable SQLite extension, for tools that open a book without
// the module (the sqlite3 shell's ".load", Python's load_extension, database browsers).
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <exception>

#include "platform/ado/collations.h"
#include "platform/win32/codepage.h"

// The entry point the engine derives from the file name kvgbk.so.
extern "C" [[gnu::visibility("default")]] int sqlite3_kvgbk_init(sqlite3* db, char** error,
                                                                 const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  try {
    // The code page tables are built here, once, so that a comparison never meets a failure it
    // could not report.
    win32::CompareGbkOrder("\xE4\xB8\x80", "\xE5\x95\x8A");
  } catch (const std::exception& e) {
    if (error) *error = sqlite3_mprintf("kvgbk: no code page 936 tables: %s", e.what());
    return SQLITE_ERROR;
  }
  const int rc = ado::RegisterBookCollations(db);
  if (rc != SQLITE_OK && error) *error = sqlite3_mprintf("kvgbk: the collation GBK could not be registered");
  return rc;
}
