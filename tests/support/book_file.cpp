/*
 * Builds a book file in a temporary folder and runs SQL on it for tests. Exec and Query each open
 * a connection of their own and close it on return, so no lock is held between calls while other
 * processes use the book. A book that cannot be created or opened throws, while failing SQL is
 * recorded as a test failure and the caller goes on.
 */
#include "tests/support/book_file.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>

#include "host/book/book_generator.h"
#include "platform/ado/collations.h"

namespace kvtest {
namespace {

struct Db {
  explicit Db(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + path);
    // Waits up to 5 seconds for another connection's lock before reporting busy.
    sqlite3_busy_timeout(db, 5000);
    ado::RegisterBookCollations(db);  // the goods' names and specifications are indexed by them
  }
  ~Db() { sqlite3_close(db); }
  sqlite3* db = nullptr;
};

}  // namespace

BookFile::BookFile(Content content) : m_path(m_dir.file("book.db")) {
  std::string error;
  switch (content) {
    case Content::Empty:
      if (!book::CreateEmptyBook(m_path, &error)) throw std::runtime_error(error);
      break;
    case Content::Demo:
      if (!book::CreateDemoBook(m_path, &error)) throw std::runtime_error(error);
      break;
    case Content::Bare:
      // Opening alone leaves an empty file; setting the version makes SQLite write its header.
      Exec("PRAGMA user_version = 1");
      break;
  }
}

void BookFile::Exec(const std::string& sql) const {
  Db db(m_path);
  char* message = nullptr;
  if (sqlite3_exec(db.db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    ADD_FAILURE() << "SQL failed: " << (message ? message : "?") << "\n  " << sql;
    sqlite3_free(message);
  }
}

std::string BookFile::Query(const std::string& sql) const {
  Db db(m_path);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db.db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "SQL failed: " << sqlite3_errmsg(db.db) << "\n  " << sql;
    return "<error>";
  }
  std::string result = "<none>";
  if (sqlite3_step(statement) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    // Copied here because the text belongs to the statement and goes with sqlite3_finalize.
    result = text ? reinterpret_cast<const char*>(text) : "<null>";
  }
  sqlite3_finalize(statement);
  return result;
}

}  // namespace kvtest
