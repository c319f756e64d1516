// The scale books of the benchmark, generated once into a cache folder outside the tree
// (--books DIR, else $KV_BENCH_BOOKS, else /tmp/kvbench-books), and the connections to them.
#pragma once

#include <sqlite3.h>

#include <string>

namespace kvbench {

void SetBookFolder(const std::string& folder);
// The book of `categories` categories and `goods` goods; made on first use.
std::string BookPath(int categories, int goods);

// Opens the book in the module's shared slots, as a host does (connection, then recordset).
void OpenSharedSlots(const std::string& path);
void CloseSharedSlots();

// A bare connection opened as the data layer opens its own: the same flags, the book's
// collations registered.
sqlite3* OpenBare(const std::string& path);

// A settings folder of this process for the module (KVSetDirectory), removed at exit.
void UseFreshSettingsFolder();

}  // namespace kvbench
