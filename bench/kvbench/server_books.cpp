/*
 * Finds or makes the server database of one book size. ServerBook looks the database up through
 * the server's own connection, creates it when absent, then connects to it and has the generator
 * fill it when the Goods table is not there. The server string is one value for the whole process,
 * so SetServer has to run before a ServerBook call that is to use it.
 */
#include "bench/kvbench/server_books.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "host/book/pg_book.h"
#include "host/book/pg_link.h"

namespace kvbench {
namespace {

// The environment is read once, at the first call; SetServer then overwrites the same string.
std::string& ServerString() {
  static std::string server = [] {
    const char* fromEnvironment = std::getenv("KV_PG_CONNECTION");
    return std::string(fromEnvironment ? fromEnvironment : "");
  }();
  return server;
}

}  // namespace

void SetServer(const std::string& connectionString) { ServerString() = connectionString; }
const std::string& Server() { return ServerString(); }

std::string ServerBook(int categories, int goods) {
  if (Server().empty()) throw std::runtime_error("no server named (--server or KV_PG_CONNECTION)");
  // 1000 categories and 50 goods give kvbench_scale_1000_50. The name is all lower case, so the
  // unquoted CREATE DATABASE stores exactly what the lookup compares.
  const std::string name = "kvbench_scale_" + std::to_string(categories) + "_" + std::to_string(goods);
  {
    book::Server admin(Server());
    if (admin.Value("SELECT 1 FROM pg_database WHERE datname = '" + name + "'").empty())
      admin.Exec("CREATE DATABASE " + name + " TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C'");
  }
  // Later keys of a connection string win: the server's own database is replaced.
  const std::string connection = Server() + ";Database=" + name;
  bool written = false;
  {
    book::Server db(connection);
    written = !db.Value(
                     "SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() "
                     "AND table_name = 'Goods'")
                   .empty();
  }
  if (!written) {
    std::fprintf(stderr, "making the server book %s\n", name.c_str());
    std::string error;
    if (!book::CreateScaleServerBook(connection, categories, goods, nullptr, &error))
      throw std::runtime_error("cannot make the server book " + name + ": " + error);
  }
  return connection;
}

}  // namespace kvbench
