/*
 * Keeps a single named connection of Qt's SQLite driver and registers the book's collations on it,
 * since SQLite refuses a query that uses a collation its connection does not know.
 */
#include "bench/kvbench/peers.h"

#include <sqlite3.h>

#include <QSqlDriver>
#include <QVariant>
#include <stdexcept>

#include "platform/ado/collations.h"

namespace kvbench {
namespace {
constexpr const char* kName = "kvbench-peer";
}

QSqlDatabase PeerDatabase(const std::string& path) {
  if (QSqlDatabase::contains(kName)) {
    QSqlDatabase db = QSqlDatabase::database(kName, false);
    if (db.databaseName() == QString::fromStdString(path) && db.isOpen()) return db;
    ClosePeerDatabase();
  }
  QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kName);
  db.setDatabaseName(QString::fromStdString(path));
  if (!db.open()) throw std::runtime_error("Qt's SQLite driver cannot open " + path);
  const QVariant handle = db.driver()->handle();
  // The QVariant holds the sqlite3 pointer itself, so constData is the address of that pointer and
  // needs one more dereference.
  sqlite3* raw = handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
  if (!raw || ado::RegisterBookCollations(raw) != SQLITE_OK)
    throw std::runtime_error("cannot register the book's collations on Qt's connection");
  return db;
}

void ClosePeerDatabase() {
  if (!QSqlDatabase::contains(kName)) return;
  {
    // This copy must be gone before removeDatabase, which expects no user of the connection; hence
    // the block.
    QSqlDatabase db = QSqlDatabase::database(kName, false);
    db.close();
  }
  QSqlDatabase::removeDatabase(kName);
}

}  // namespace kvbench
