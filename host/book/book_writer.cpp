#include "host/book/book_writer.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "host/book/book_generator.h"
#include "host/book/book_schema.h"
#include "platform/ado/collations.h"

namespace book {
namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// A name in the folder of `path` that no file has yet, created empty (O_EXCL) with `fd` open.
std::string CreateTemporaryBeside(const std::string& path, int& fd) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = path + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return name;
    if (errno != EEXIST) Fail("cannot create " + name + ": " + std::strerror(errno));
  }
  Fail("cannot find a free temporary name beside " + path);
}

void SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open " + path + ": " + std::strerror(errno));
  const int rc = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  if (rc != 0 && error != EINVAL) Fail("cannot write " + path + " to disk: " + std::strerror(error));
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Gives `from` the name `to` unless a file has that name already; never replaces one.
void RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno == EEXIST) Fail("the file already exists: " + to);
  if (errno != EINVAL && errno != ENOSYS) Fail("cannot rename " + from + " to " + to + ": " + std::strerror(errno));
  // A file system without the no-replace rename: a hard link refuses an existing name too.
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) Fail("the file already exists: " + to);
    Fail("cannot rename " + from + " to " + to + ": " + std::strerror(errno));
  }
  ::unlink(from.c_str());
}

}  // namespace

struct BookWriter::Impl {
  std::string path;       // the book's final name
  std::string temporary;  // the file written, renamed to `path` when finished
  bool created = false;
  bool finished = false;
  sqlite3* db = nullptr;
  sqlite3_stmt* insertSystem = nullptr;
  sqlite3_stmt* insertSort = nullptr;
  sqlite3_stmt* insertGoods = nullptr;
  sqlite3_stmt* insertPurview = nullptr;
  std::vector<std::string> indexSql;
  std::string defaultJournalMode;
  long long defaultSynchronous = 0;

  ~Impl() {
    FinalizeStatements();
    if (db) sqlite3_close_v2(db);
    if (created && !finished) {
      ::unlink(temporary.c_str());
      ::unlink((temporary + "-journal").c_str());
    }
  }

  [[noreturn]] void FailSql(const std::string& what) const {
    Fail(what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
  }

  void Exec(const std::string& sql) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) FailSql(sql);
  }

  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
      FailSql(sql);
    return stmt;
  }

  // Runs a statement that yields one value and returns it as text.
  std::string QueryText(const std::string& sql) {
    sqlite3_stmt* stmt = Prepare(sql.c_str());
    std::string value;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      if (const unsigned char* text = sqlite3_column_text(stmt, 0))
        value = reinterpret_cast<const char*>(text);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW) FailSql(sql);
    return value;
  }

  long long QueryInt(const std::string& sql) { return std::stoll(QueryText(sql)); }

  void SetJournalMode(const std::string& mode) {
    if (QueryText("PRAGMA journal_mode=" + mode) != mode)
      Fail("cannot set journal mode " + mode + " on " + path);
  }

  // The schema comes with its indexes; they are dropped here and built again after the fill,
  // which is much faster than keeping them up to date row by row.
  void ApplySchemaWithoutIndexes() {
    std::string error;
    if (!ApplySchema(db, &error)) Fail(error);
    sqlite3_stmt* stmt = Prepare(
        "SELECT name, sql FROM sqlite_master WHERE type='index' AND sql IS NOT NULL ORDER BY rowid");
    std::vector<std::string> names;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
      indexSql.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) FailSql("reading the schema's indexes");
    for (const std::string& name : names) {
      std::string quoted;
      for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
      Exec("DROP INDEX \"" + quoted + "\"");
    }
  }

  void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // The views outlive the step that reads them, so SQLite need not copy them.
    if (sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC) !=
        SQLITE_OK)
      FailSql("binding a text");
  }

  void BindHundredths(sqlite3_stmt* stmt, int index, std::optional<long long> value) {
    const int rc = value ? sqlite3_bind_double(stmt, index, static_cast<double>(*value) / 100.0)
                         : sqlite3_bind_null(stmt, index);
    if (rc != SQLITE_OK) FailSql("binding a decimal");
  }

  void StepAndReset(sqlite3_stmt* stmt, const char* what) {
    if (sqlite3_step(stmt) != SQLITE_DONE) {
      const std::string message = std::string(what) + ": " + sqlite3_errmsg(db);
      sqlite3_reset(stmt);
      Fail(message);
    }
    sqlite3_reset(stmt);
  }

  void FinalizeStatements() {
    for (sqlite3_stmt** stmt : {&insertSystem, &insertSort, &insertGoods, &insertPurview}) {
      sqlite3_finalize(*stmt);
      *stmt = nullptr;
    }
  }
};

BookWriter::BookWriter(const std::string& path) : impl_(std::make_unique<Impl>()) {
  Impl& w = *impl_;
  w.path = path;
  // A journal left beside the path would be rolled back into the new file when it is opened.
  for (const char* suffix : {"-journal", "-wal"}) {
    if (PathExists(path + suffix)) Fail("a journal file lies beside " + path + ": " + path + suffix);
  }
  if (PathExists(path)) Fail("the file already exists: " + path);
  // The book is written under a temporary name in the same folder and takes its name only when
  // it is complete (Finish), so a writer killed half-way never leaves a broken book at `path`.
  // The rename refuses an existing name: a book made meanwhile by another process is not touched.
  int fd = -1;
  w.temporary = CreateTemporaryBeside(path, fd);
  w.created = true;
  ::close(fd);

  if (sqlite3_open_v2(w.temporary.c_str(), &w.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    w.FailSql("cannot open " + w.temporary);
  if (ado::RegisterBookCollations(w.db) != SQLITE_OK) w.FailSql("registering the collations");
  w.defaultJournalMode = w.QueryText("PRAGMA journal_mode");
  w.defaultSynchronous = w.QueryInt("PRAGMA synchronous");
  w.SetJournalMode("off");
  w.Exec("PRAGMA synchronous=OFF");
  // Page cache and temporary store stay at their defaults: measured on a million goods, a large
  // cache or an in-memory temporary store makes the index builds slower, because the sorter
  // then holds every key in one list instead of sorting runs of cache size.

  w.Exec("BEGIN");
  w.ApplySchemaWithoutIndexes();
  w.insertSystem = w.Prepare("INSERT INTO System (sKey_Sys, sValue_Sys) VALUES (?1, ?2)");
  for (const auto& [key, value] : {std::pair{std::string_view("DataName"), kDataName},
                                   std::pair{std::string_view("DataVer"), kDataVersion}}) {
    w.BindText(w.insertSystem, 1, key);
    w.BindText(w.insertSystem, 2, value);
    w.StepAndReset(w.insertSystem, "writing System");
  }
  w.insertSort =
      w.Prepare("INSERT INTO [Sort] (nID_Sort, sName_Sort, sGrade_Sort) VALUES (?1, ?2, ?3)");
  w.insertGoods = w.Prepare(
      "INSERT INTO Goods (nID_Gd, nSortID_Gd, sCode_Gd, sName_Gd, sSpec_Gd, sUnit_Gd, "
      "deInPrice_Gd, deOutPrice_Gd, deLowerStock_Gd, deUpperStock_Gd) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  w.insertPurview = w.Prepare("INSERT INTO Purview (nOpID_Pur, nType_Pur) VALUES (?1, ?2)");
}

BookWriter::~BookWriter() = default;

void BookWriter::AddCategory(const CategoryRow& row) {
  Impl& w = *impl_;
  sqlite3_bind_int64(w.insertSort, 1, row.id);
  w.BindText(w.insertSort, 2, row.name);
  w.BindText(w.insertSort, 3, row.grade);
  w.StepAndReset(w.insertSort, "writing a category");
}

void BookWriter::AddGoods(const GoodsRow& row) {
  Impl& w = *impl_;
  sqlite3_stmt* s = w.insertGoods;
  sqlite3_bind_int64(s, 1, row.id);
  sqlite3_bind_int64(s, 2, row.sortId);
  w.BindText(s, 3, row.code);
  w.BindText(s, 4, row.name);
  w.BindText(s, 5, row.spec);
  w.BindText(s, 6, row.unit);
  w.BindHundredths(s, 7, row.inPriceCents);
  w.BindHundredths(s, 8, row.outPriceCents);
  w.BindHundredths(s, 9, row.lowerStockCents);
  w.BindHundredths(s, 10, row.upperStockCents);
  w.StepAndReset(s, "writing a goods item");
}

void BookWriter::AddPurview(long long operatorId, long long right) {
  Impl& w = *impl_;
  sqlite3_bind_int64(w.insertPurview, 1, operatorId);
  sqlite3_bind_int64(w.insertPurview, 2, right);
  w.StepAndReset(w.insertPurview, "writing a right");
}

void BookWriter::Finish() {
  Impl& w = *impl_;
  w.FinalizeStatements();
  for (const std::string& sql : w.indexSql) w.Exec(sql);
  std::string error;
  if (!ApplyPlannerStatistics(w.db, &error)) Fail(error);
  w.Exec("COMMIT");
  w.SetJournalMode(w.defaultJournalMode);
  w.Exec("PRAGMA synchronous=" + std::to_string(w.defaultSynchronous));
  sqlite3* db = std::exchange(w.db, nullptr);
  if (sqlite3_close(db) != SQLITE_OK) {
    w.db = db;
    w.FailSql("closing " + w.path);
  }
  SyncFile(w.temporary);
  RenameNoReplace(w.temporary, w.path);
  w.finished = true;
  // The new name on disk. The book is complete whatever this gives, so a failure is not reported.
  if (const int dir = ::open(FolderOf(w.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

bool WriteBook(const std::string& path, const std::function<void(BookWriter&)>& fill,
               std::string* error) {
  try {
    BookWriter writer(path);
    fill(writer);
    writer.Finish();
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

bool CreateEmptyBook(const std::string& path, std::string* error) {
  return WriteBook(path, [](BookWriter&) {}, error);
}

}  // namespace book
