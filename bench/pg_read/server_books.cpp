/*
 * Creates two uniquely named databases, fills one with goods and the other with categories, and
 * drops both when the static object is destroyed at exit. The first call of Books does the slow
 * building, and later calls return the same object.
 */
#include "bench/pg_read/server_books.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "host/book/pg_book.h"
#include "host/book/pg_link.h"

namespace pgread {
namespace {

int Count(const char* variable, int fallback) {
  const char* text = std::getenv(variable);
  return text ? std::atoi(text) : fallback;
}

}  // namespace

ServerBooks::ServerBooks() {
  const char* server = std::getenv("KV_PG_CONNECTION");
  if (!server) throw std::runtime_error("KV_PG_CONNECTION names no server (scripts/pg_cluster.sh start DIR)");
  m_server = server;
  // The process id keeps runs that share a server from colliding over names.
  const std::string suffix = std::to_string(::getpid());
  m_goods = "kvbench_goods_" + suffix;
  m_tree = "kvbench_tree_" + suffix;
  {
    book::Server admin(m_server);
    for (const std::string& name : {m_goods, m_tree})
      admin.Exec("CREATE DATABASE " + name + " TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C'");
  }
  std::string error;
  // The goods book gets 1,000 categories, the tree book no goods.
  if (!book::CreateScaleServerBook(goods(), 1000, Count("KV_BENCH_GOODS", 100'000), nullptr, &error) ||
      !book::CreateScaleServerBook(tree(), Count("KV_BENCH_CATEGORIES", 20'000), 0, nullptr, &error))
    throw std::runtime_error(error);
}

ServerBooks::~ServerBooks() {
  try {
    book::Server admin(m_server);
    // FORCE ends sessions still connected, which would otherwise block the drop.
    for (const std::string& name : {m_goods, m_tree}) admin.Exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pg_read_bench: %s\n", e.what());
  }
}

const ServerBooks& Books() {
  static ServerBooks books;
  return books;
}

}  // namespace pgread
