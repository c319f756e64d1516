#include "host/account_book.h"

#include <cstdlib>

#include "frame/shared_state.h"
#include "host/book/book_schema.h"
#include "host/book/pg_book.h"
#include "host/book/pg_schema_mend.h"
#include "host/host_database.h"
#include "platform/ado/connection_string.h"
#include "platform/afx/qt_text.h"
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

// Checks the open book in KVCtn() and counts what it holds.
bool ReadFacts(BookFacts& facts) {
  if (!FF::DbTestAndGetVer(KVCtn(), facts.dataVersion)) return false;
  KVSet().CreateInstance("ADODB.Recordset");
  facts.categories = Count("SELECT COUNT(*) FROM [Sort]");
  facts.goods = Count("SELECT COUNT(*) FROM Goods");
  return true;
}

// Opens KVCtn() on the server; false with `error` set when no connection can be made.
bool ConnectServer(const std::string& connectionString, std::string* error) {
  try {
    KVCtn().CreateInstance("ADODB.Connection");
    KVCtn()->Open(_bstr_t::FromUtf8(connectionString), "", "", -1);
    return true;
  } catch (const _com_error& e) {
    *error = "cannot open the server book: " + afx::ToUtf8Lossy(DatabaseErrorText(e));
    return false;
  }
}

// The number a query of one row and column gives, on a recordset of its own.
long ServerNumber(const char* sql) {
  _RecordsetPtr set;
  set.CreateInstance("ADODB.Recordset");
  set->Open(sql, KVCtn().GetInterfacePtr(), adOpenStatic, adLockOptimistic, adCmdText);
  const long number = static_cast<long>(set->GetCollect(0L));
  set->Close();
  return number;
}

// The tables of the connection's own schema; a database without any holds no book yet.
long ServerTables() {
  return ServerNumber("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = current_schema()");
}

// Whether the connection's role may create tables there: the owner may, a clerk's role may not.
bool MayCreateTables() {
  return ServerNumber("SELECT CASE WHEN has_schema_privilege(current_schema(), 'CREATE') THEN 1 ELSE 0 END") == 1;
}

}  // namespace

std::string DefaultBookPath() { return XdgFolder("XDG_DATA_HOME", ".local/share") + "/kornval/demo-book.db"; }
std::string DefaultSettingsFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config") + "/kornval/"; }

bool OpenBook(const std::string& path, BookFacts& facts) {
  // A book an older version wrote gains the indexes this one reads, when the file may be
  // changed; else it is used as it is (its lists are then read from the goods rows).
  constexpr int kWaitForWritersMs = 5000;
  book::MendBookIndexes(path, kWaitForWritersMs, nullptr);
  DatabaseCall([&] {
    KVCtn().CreateInstance("ADODB.Connection");
    // Quoted, so that blanks, '=' and ';' in the path are part of the name; UTF-8 as it stands.
    KVCtn()->Open(_bstr_t::FromUtf8(ado::detail::ConnectionStringFor(path)), "", "", -1);
  });
  return ReadFacts(facts);
}

ServerBookState OpenServerBook(const std::string& connectionString, BookFacts& facts, std::string* error) {
  error->clear();
  // A book an older version wrote gains what this one needs, when the role may change it; else
  // it is used as it is (a refusal shows at the connection below, or not at all).
  book::MendServerBook(connectionString, nullptr);
  if (!ConnectServer(connectionString, error)) return ServerBookState::Refused;
  ServerBookState state = ServerBookState::Opened;
  if (DatabaseCall(ServerTables) == 0) {
    if (!DatabaseCall(MayCreateTables)) {
      *error =
          "the server database holds no book, and this role may not create one: ask the owner to create the "
          "book (kvbookgen demo \"" +
          connectionString +
          "\" as the database's owner, then kvbookgen grant for "
          "each clerk's role)";
      return ServerBookState::Refused;
    }
    // The writer uses a connection of its own; ours is opened again afterwards, so that it sees
    // the new tables from the start.
    DatabaseCall([] { KVCtn()->Close(); });
    book::ServerCopyReport report;
    std::string why;
    const bool created = book::CreateDemoServerBook(connectionString, &report, &why);
    if (!ConnectServer(connectionString, error)) return ServerBookState::Refused;
    // A host started at the same time on the same empty database may have written the book
    // first (the writer's transaction then fails here); that book is opened.
    if (!created && DatabaseCall(ServerTables) == 0) {
      *error = "cannot create the demo book on the server: " + why;
      return ServerBookState::Refused;
    }
    if (created) state = ServerBookState::Created;
  }
  return ReadFacts(facts) ? state : ServerBookState::Refused;
}

}  // namespace host
