// The typical Qt peers: Qt's own SQLite driver on the same book (with the book's collations
// registered, so that it can run the same query texts), a query model, item widgets.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <string>

namespace kvbench {

// A connection of Qt's SQLite driver to the book; the same name gives the same connection.
QSqlDatabase PeerDatabase(const std::string& path);
void ClosePeerDatabase();

// The query text as Qt takes it (the module's texts are UTF-8 towards SQLite).
inline QString PeerSql(const std::string& sql) { return QString::fromUtf8(sql.data(), static_cast<int>(sql.size())); }

}  // namespace kvbench
