// A real account-book file in a fresh temporary folder, with direct SQL access for fixtures.
#pragma once

#include <string>

#include "tests/support/temp_dir.h"

namespace kvtest {

class BookFile {
 public:
  enum class Content {
    Empty,  // schema and System rows, no categories or goods
    Demo,   // the demo shop
    Bare,   // an SQLite file without any table
  };
  explicit BookFile(Content content = Content::Empty);

  const std::string& path() const { return m_path; }
  const TempDir& dir() const { return m_dir; }

  // Runs SQL (UTF-8) on a connection of its own; fails the test on an error.
  void Exec(const std::string& sql) const;
  // The first column of the first row as text: "<none>" without a row, "<null>" for NULL.
  std::string Query(const std::string& sql) const;

 private:
  TempDir m_dir;
  std::string m_path;
};

}  // namespace kvtest
