/*
 * Makes generated scale books on demand and opens them in two ways: through the module's shared
 * connection and recordset slots, or as a bare sqlite3 handle. The folder is one string kept for
 * the whole process, so SetBookFolder has to run before the BookPath calls it is meant to affect.
 * Failures to make or open a book by the bare way are thrown as std::runtime_error with the path
 * in the text.
 */
#include "bench/kvbench/books.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "frame/shared_state.h"
#include "host/book/book_generator.h"
#include "platform/ado/ado.h"
#include "platform/ado/collations.h"

namespace kvbench {
namespace {

std::string& Folder() {
  // The environment is read once, on the first call, and a variable that is set but empty counts
  // as unset. A reference comes back so that SetBookFolder can overwrite the string.
  static std::string folder = [] {
    const char* fromEnvironment = std::getenv("KV_BENCH_BOOKS");
    return std::string(fromEnvironment && *fromEnvironment ? fromEnvironment : "/tmp/kvbench-books");
  }();
  return folder;
}

}  // namespace

void SetBookFolder(const std::string& folder) { Folder() = folder; }

std::string BookPath(int categories, int goods) {
  std::filesystem::create_directories(Folder());
  const std::string path =
      Folder() + "/scale_" + std::to_string(categories) + "_" + std::to_string(goods) + ".kvb";
  // The file name is the whole cache key: 200 categories and 5000 goods give scale_200_5000.kvb,
  // and an existing file of that name is used without looking inside.
  if (!std::filesystem::exists(path)) {
    std::fprintf(stderr, "making %s\n", path.c_str());
    std::string error;
    if (!book::CreateScaleBook(path, categories, goods, &error))
      throw std::runtime_error("cannot make " + path + ": " + error);
  }
  return path;
}

void OpenSharedSlots(const std::string& path) {
  // Lets go of the previous pair first, so books can be opened one after another without a close
  // in between.
  CloseSharedSlots();
  KVCtn().CreateInstance("ADODB.Connection");
  KVCtn()->Open(path.c_str(), "", "", -1);
  KVSet().CreateInstance("ADODB.Recordset");
}

void CloseSharedSlots() {
  // The recordset goes before the connection it was opened on.
  KVSet() = nullptr;
  KVCtn() = nullptr;
}

sqlite3* OpenBare(const std::string& path) {
  sqlite3* db = nullptr;
  // The chain stops at the first failing step. The mapping limit is 1 GiB (1024 * 1024 * 1024
  // bytes). The caller closes the returned handle.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
      ado::RegisterBookCollations(db) != SQLITE_OK ||
      // the module's connections read through mapped pages too
      sqlite3_exec(db, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot open " + path);
  return db;
}

void UseFreshSettingsFolder() {
  // Static, so the exit handler can use it without a capture, which std::atexit would not accept.
  // It is constructed before the handler is registered, so the handler runs before its destructor.
  static std::string folder;
  if (folder.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvbench-settings-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, hence the writable string.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no settings folder");
    folder = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
  }
  std::error_code ignored;
  std::filesystem::remove(folder + "/Kornval.ini", ignored);  // every group starts from the defaults
  KVSetDirectory((folder + "/").c_str());
}

}  // namespace kvbench
