// The scale books of the server groups: one database per size on the server the run names
// (--server, else $KV_PG_CONNECTION), made on first use with the project's generator and kept.
#pragma once

#include <string>

namespace kvbench {

// The server's connection string of the data layer ("Provider=PostgreSQL;..."): --server when
// given, else $KV_PG_CONNECTION, else empty (no server groups).
void SetServer(const std::string& connectionString);
const std::string& Server();

// The connection string of the book of `categories` categories and `goods` goods on the server,
// in a database of its own (created when missing); the book is written there on first use.
std::string ServerBook(int categories, int goods);

}  // namespace kvbench
