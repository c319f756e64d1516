#include "host/account_book.h"

#include <cstdlib>
#include <filesystem>

#include "host/host_database.h"
#include "frame/shared_state.h"
#include "host/book/book_generator.h"
#include "utilities/ff.h"

namespace host {
namespace {

std::string XdgFolder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && *value == '/') return value;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/" + fallback;
}

long Count(const char* sql) {
  return DatabaseCall([&] { return QueryNumber(sql, 0); });
}

}  // namespace

std::string DefaultBookPath() { return XdgFolder("XDG_DATA_HOME", ".local/share") + "/kornval/demo-book.db"; }
std::string DefaultSettingsFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config") + "/kornval/"; }

bool EnsureDemoBook(const std::string& path, std::string* error) {
  if (std::filesystem::exists(path)) return true;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return book::CreateDemoBook(path, error);
}

bool OpenBook(const std::string& path, BookFacts& facts) {
  DatabaseCall([&] {
    KVCtn().CreateInstance("ADODB.Connection");
    KVCtn()->Open(path.c_str(), "", "", -1);
  });
  if (!FF::DbTestAndGetVer(KVCtn(), facts.dataVersion)) return false;
  KVSet().CreateInstance("ADODB.Recordset");
  facts.categories = Count("SELECT COUNT(*) FROM [Sort]");
  facts.goods = Count("SELECT COUNT(*) FROM Goods");
  return true;
}

}  // namespace host
