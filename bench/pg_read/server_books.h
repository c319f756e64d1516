// The server benchmark's two books, the goods list (KV_BENCH_GOODS goods, 100,000 unless told)
// and the category tree (KV_BENCH_CATEGORIES categories, 20,000 unless told), each in a database
// of its own on the server KV_PG_CONNECTION names, made at first use and dropped at exit.
#pragma once

#include <string>

namespace pgread {

class ServerBooks {
 public:
  ServerBooks();  // throws std::runtime_error when no server is named or a book cannot be made
  ~ServerBooks();
  ServerBooks(const ServerBooks&) = delete;
  ServerBooks& operator=(const ServerBooks&) = delete;

  // The books' connection strings, as the data layer takes them.
  std::string goods() const { return m_server + ";Database=" + m_goods; }
  std::string tree() const { return m_server + ";Database=" + m_tree; }

 private:
  std::string m_server, m_goods, m_tree;
};

const ServerBooks& Books();

}  // namespace pgread
