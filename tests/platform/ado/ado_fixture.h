// A small real book for each test: an SQLite file in the test's own folder, written and checked
// with a raw connection of the test's own (the data layer never creates files), and the data
// layer's objects made by program identifier as the module makes them.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ado/ado.h"
#include "tests/support/com_raised.h"
#include "tests/support/temp_dir.h"

namespace adotest {

// Runs `sql` (several statements allowed) on the file, creating it when missing.
void ExecSql(const std::string& path, const std::string& sql);
// The value of the scalar query `sql` as SQL text (quote()): 'Bolt', 12.5, NULL (also for no row).
std::string QueryQuoted(const std::string& path, const std::string& sql);

using kvtest::Code;
using kvtest::Description;
using kvtest::Raised;

class BookTest : public ::testing::Test {
 protected:
  // Goods as the module's book has them, three rows.
  static constexpr const char* kGoodsSchema =
      "CREATE TABLE Goods (nID_Gd INTEGER PRIMARY KEY, sName_Gd TEXT, sSpec_Gd TEXT,"
      " deLowerStock_Gd DECIMAL(18,2), deUpperStock_Gd DECIMAL(18,2));"
      "INSERT INTO Goods VALUES (1, 'Bolt', 'M6', 10, 1234.5), (2, 'Nut', NULL, NULL, NULL),"
      " (3, 'Washer', 'W8', 0.5, 99);";

  void SetUp() override { ExecSql(path, kGoodsSchema); }

  _ConnectionPtr Connect() const {
    _ConnectionPtr connection;
    EXPECT_EQ(connection.CreateInstance("ADODB.Connection"), S_OK);
    connection->Open(path.c_str());
    return connection;
  }
  // Opens `sql` as the module does: static cursor, optimistic locking, command text.
  static _RecordsetPtr Query(const _ConnectionPtr& connection, const char* sql) {
    _RecordsetPtr recordset;
    EXPECT_EQ(recordset.CreateInstance("ADODB.Recordset"), S_OK);
    recordset->Open(sql, connection, adOpenStatic, adLockOptimistic, adCmdText);
    return recordset;
  }
  std::string Stored(const std::string& sql) const { return QueryQuoted(path, sql); }

  kvtest::TempDir dir;
  const std::string path = dir.file("book.db");
};

}  // namespace adotest
