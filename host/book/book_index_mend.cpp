#include <sqlite3.h>
#include <sys/stat.h>

#include <map>
#include <memory>

#include "host/book/book_schema.h"
#include "platform/ado/collations.h"

namespace book {

namespace {

using Database = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

// The indexes of a database with their CREATE texts.
bool ReadIndexes(sqlite3* db, std::map<std::string, std::string>& out) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type='index' AND sql IS NOT NULL", -1, &stmt,
                         nullptr) != SQLITE_OK)
    return false;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
    out[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] =
        reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE;
}

// Whether every one of `indexes` has its row of planner statistics.
bool HasStatistics(sqlite3* db, const std::map<std::string, std::string>& indexes) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_stat1 WHERE idx = ?1", -1, &stmt, nullptr) != SQLITE_OK)
    return false;  // no statistics at all
  bool all = true;
  for (auto it = indexes.begin(); all && it != indexes.end(); ++it) {
    sqlite3_bind_text(stmt, 1, it->first.c_str(), -1, SQLITE_TRANSIENT);
    all = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  return all;
}

// Whether the book holds every index of `wanted` as it is defined there, with its statistics.
bool IsCurrent(sqlite3* db, const std::map<std::string, std::string>& wanted) {
  std::map<std::string, std::string> present;
  if (!ReadIndexes(db, present)) return false;
  for (const auto& [name, sql] : wanted) {
    const auto found = present.find(name);
    if (found == present.end() || found->second != sql) return false;
  }
  return HasStatistics(db, wanted);
}

std::string Quoted(const std::string& name) {
  std::string quoted = "\"";
  for (const char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

MendResult Refuse(sqlite3* db, const char* what, std::string* error) {
  if (error) *error = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
  return MendResult::Refused;
}

}  // namespace

MendResult MendBookIndexes(const std::string& path, int busyMs, std::string* error) {
  // The schema's indexes, as a database made from it holds them.
  sqlite3* raw = nullptr;
  sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr);
  Database schema(raw, &sqlite3_close);
  std::map<std::string, std::string> wanted;
  if (!schema || ado::RegisterBookCollations(raw) != SQLITE_OK || !ApplySchema(raw, error) || !ReadIndexes(raw, wanted))
    return Refuse(raw, "the schema", error);

  // Only a regular file can be a book; a pipe or a device would be waited on for ever.
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) {
    if (error) *error = path + ": not a book file";
    return MendResult::Refused;
  }
  raw = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  Database db(raw, &sqlite3_close);
  if (opened != SQLITE_OK || ado::RegisterBookCollations(raw) != SQLITE_OK) return Refuse(raw, path.c_str(), error);
  sqlite3_busy_timeout(raw, busyMs);
  // Read as it stands first: a current book, the common case at every open, takes no writer's
  // lock.
  if (IsCurrent(raw, wanted)) return MendResult::Current;
  // Then a writer's lock from the start, so that the comparison and the change see one book.
  if (sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
    return Refuse(raw, path.c_str(), error);
  std::map<std::string, std::string> present;
  bool changed = false;
  bool ok = ReadIndexes(raw, present);
  for (auto it = wanted.begin(); ok && it != wanted.end(); ++it) {
    const auto found = present.find(it->first);
    if (found != present.end() && found->second == it->second) continue;
    if (found != present.end())
      ok = sqlite3_exec(raw, ("DROP INDEX " + Quoted(it->first)).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_exec(raw, it->second.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    changed = true;
  }
  // An index built again has lost its planner statistics with the old one: the book gets the
  // schema's, as a new book has them.
  if (ok && !changed) changed = !HasStatistics(raw, wanted);
  if (ok && changed) ok = ApplyPlannerStatistics(raw, nullptr);
  if (!ok || sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    const MendResult result = Refuse(raw, path.c_str(), error);
    sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
    return result;
  }
  return changed ? MendResult::Mended : MendResult::Current;
}

}  // namespace book
