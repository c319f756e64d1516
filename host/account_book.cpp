#include "host/account_book.h"

#include <cstdlib>

#include "frame/shared_state.h"
#include "host/host_database.h"
#include "platform/ado/connection_string.h"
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

bool OpenBook(const std::string& path, BookFacts& facts) {
  DatabaseCall([&] {
    KVCtn().CreateInstance("ADODB.Connection");
    // Quoted, so that blanks, '=' and ';' in the path are part of the name; UTF-8 as it stands.
    KVCtn()->Open(_bstr_t::FromUtf8(ado::detail::ConnectionStringFor(path)), "", "", -1);
  });
  if (!FF::DbTestAndGetVer(KVCtn(), facts.dataVersion)) return false;
  KVSet().CreateInstance("ADODB.Recordset");
  facts.categories = Count("SELECT COUNT(*) FROM [Sort]");
  facts.goods = Count("SELECT COUNT(*) FROM Goods");
  return true;
}

}  // namespace host
