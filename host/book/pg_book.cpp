/*
 * Builds a demo or scale book as a local SQLite file and loads it into a PostgreSQL database. Both
 * entry points pass their generator as a callback to one helper, which chooses the path, runs the
 * copy and then clears up.
 */
#include "host/book/pg_book.h"

#include <stdlib.h>

#include <filesystem>

#include "host/book/book_generator.h"

namespace book {
namespace {

// Makes the book in a temporary folder with `write`, copies it to the server, removes the folder.
template <class Write>
bool ThroughTemporaryBook(const std::string& connectionString, ServerCopyReport* report, std::string* error,
                          Write&& write, const Progress& progress = {}) {
  std::string folder = (std::filesystem::temp_directory_path() / "kvpgbook-XXXXXX").string();
  // mkdtemp writes the unique name over the X's in place, so `path` can only be built afterwards.
  if (!::mkdtemp(folder.data())) {
    if (error) *error = "cannot make a temporary folder";
    return false;
  }
  const std::string path = folder + "/book.db";
  // A failed write skips the copy, and `error` keeps the generator's message.
  const bool ok = write(path, error) && CopyBookToServer(path, connectionString, report, error, progress);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return ok;
}

}  // namespace

bool CreateDemoServerBook(const std::string& connectionString, ServerCopyReport* report, std::string* error) {
  return ThroughTemporaryBook(connectionString, report, error,
                              [](const std::string& path, std::string* e) { return CreateDemoBook(path, e); });
}

bool CreateScaleServerBook(const std::string& connectionString, int categories, int goods, ServerCopyReport* report,
                           std::string* error, const Progress& progress) {
  // `progress` hears first the generator, then the copy.
  return ThroughTemporaryBook(
      connectionString, report, error,
      [&](const std::string& path, std::string* e) { return CreateScaleBook(path, categories, goods, e, progress); },
      progress);
}

}  // namespace book
