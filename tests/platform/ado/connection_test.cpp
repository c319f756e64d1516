// _Connection: opening only existing books, transactions and their write lock, the life of
// objects made by program identifier.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/afx/cstring.h"
#include "tests/platform/ado/ado_fixture.h"

namespace adotest {
namespace {

using ::testing::HasSubstr;

using ConnectionTest = BookTest;

TEST_F(ConnectionTest, OpeningAMissingFileFailsAndCreatesNothing) {
  const std::string missing = dir.file("missing.db");
  _ConnectionPtr connection;
  ASSERT_EQ(connection.CreateInstance("ADODB.Connection"), S_OK);
  // The bare path and the Data Source form have to fail alike. Both attempts use one connection
  // object, so the first failure must leave it closed and ready for another Open.
  for (const std::string& text : {missing, "Provider=Ours; Data Source=" + missing + ";"}) {
    const auto e = Raised([&] { connection->Open(text.c_str()); });
    EXPECT_EQ(Code(e), 0x80004005u) << text;
    EXPECT_THAT(Description(e), HasSubstr("unable to open database file")) << text;
    EXPECT_THAT(Description(e), HasSubstr(missing)) << text;
    EXPECT_EQ(connection->GetState(), adStateClosed);
  }
  // SQLite makes a missing file when it is opened with the create flag, so an Open that passed
  // that flag would leave a file here.
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(ConnectionTest, AFileThatIsNoDatabaseFailsAtOpen) {
  const std::string text = dir.file("notes.txt");
  // SQLite reads a file's header only when it first needs it, so merely opening these 4096 bytes
  // of x would succeed. The test wants the error from Open itself and not from the first query
  // later on.
  kvtest::WriteFile(text, std::string(4096, 'x'));
  _ConnectionPtr connection(new _Connection);
  const auto e = Raised([&] { connection->Open(text.c_str()); });
  EXPECT_EQ(Code(e), 0x80004005u);
  EXPECT_THAT(Description(e), HasSubstr("not a database"));
  EXPECT_EQ(connection->GetState(), adStateClosed);
}

TEST_F(ConnectionTest, ConnectionStringNamesTheFileByDataSource) {
  // Key without regard to case, other keys ignored, a quoted value, a part without "=".
  const std::string forms[] = {"data source=" + path, "Provider=X;;Persist Security Info=False; DATA SOURCE = '" +
                                                          path + "' ;Mode=Share Deny None"};
  for (const std::string& text : forms) {
    _ConnectionPtr connection(new _Connection);
    connection->Open(text.c_str());
    EXPECT_EQ(connection->GetState(), adStateOpen) << text;
    EXPECT_EQ(Query(connection, "SELECT * FROM Goods")->GetRecordCount(), 3) << text;
  }
  // A connection string that names no data source fails with the same code as a file that cannot
  // be opened.
  _ConnectionPtr connection(new _Connection);
  EXPECT_EQ(Code(Raised([&] { connection->Open("Provider=X;User ID=a"); })), 0x80004005u);
}

TEST_F(ConnectionTest, AChineseFileNameIsOpenedByItsUnicodeName) {
  const std::string utf8Path = dir.file("账本 2024.db");
  std::filesystem::copy_file(path, utf8Path);
  // The file on disk has a UTF-8 name, while this path carries the same name in GBK bytes. Open
  // finds the file only if it converts the text first; the raw bytes would name another file.
  const CString gbkPath = CString(dir.path()) + GBK("账本 2024.db");  // as the host composes it
  _ConnectionPtr connection(new _Connection);
  connection->Open(static_cast<const char*>("Data Source=" + gbkPath));
  EXPECT_EQ(Query(connection, "SELECT * FROM Goods")->GetRecordCount(), 3);
}

TEST_F(ConnectionTest, StateAndMisuseOfOpenAndClosedConnections) {
  _ConnectionPtr connection(new _Connection);
  // A closed connection refuses both calls with 0x800A0E78. Further down, an open one refuses a
  // second Open with 0x800A0E79, so callers can tell the two mistakes apart by code.
  EXPECT_EQ(Code(Raised([&] { connection->BeginTrans(); })), 0x800A0E78u);
  EXPECT_EQ(Code(Raised([&] { connection->Close(); })), 0x800A0E78u);
  connection->Open(path.c_str());
  EXPECT_EQ(Code(Raised([&] { connection->Open(path.c_str()); })), 0x800A0E79u);
  EXPECT_EQ(Code(Raised([&] { connection->CommitTrans(); })), 0x8004D00Eu);
  // The result 1 is the nesting level. Transactions do not nest: the second BeginTrans raises, and
  // the first one stays in force until RollbackTrans ends it.
  EXPECT_EQ(connection->BeginTrans(), 1);
  EXPECT_EQ(Code(Raised([&] { connection->BeginTrans(); })), 0x8004D013u);
  connection->RollbackTrans();
  connection->Close();
  EXPECT_EQ(connection->GetState(), adStateClosed);
  connection->Open(path.c_str());  // a closed connection opens again
  EXPECT_EQ(connection->GetState(), adStateOpen);
}

TEST_F(ConnectionTest, BeginTransTakesTheWriteLockAtOnce) {
  _ConnectionPtr first = Connect();
  _ConnectionPtr second = Connect();
  // The refusal below is expected, so the wait for the lock is cut to 50 ms to keep the test
  // short.
  second->SetBusyTimeout(50);
  first->BeginTrans();
  // A deferred transaction would only lock at its first write; this one holds the lock already.
  const auto e = Raised([&] { second->BeginTrans(); });
  EXPECT_EQ(Code(e), 0x80004005u);
  EXPECT_THAT(Description(e), HasSubstr("locked"));
  // Readers still read while the writer holds its lock.
  EXPECT_EQ(Query(second, "SELECT * FROM Goods")->GetRecordCount(), 3);
  first->CommitTrans();
  // The refused BeginTrans must not have left the second connection half inside a transaction;
  // once the lock is free it starts one at the first level.
  EXPECT_EQ(second->BeginTrans(), 1);
  second->CommitTrans();
}

// Every end of a transaction gives up the turn among the writers: the next one gets in at once,
// long before its timeout (after a timeout in the queue it would still get in, only late).
TEST_F(ConnectionTest, EveryEndOfATransactionLetsTheNextWriterInAtOnce) {
  constexpr int kTimeoutMs = 10000;
  const struct {
    const char* name;
    void (*end)(_ConnectionPtr&);
  } ends[] = {
      {"CommitTrans", [](_ConnectionPtr& c) { c->CommitTrans(); }},
      {"RollbackTrans", [](_ConnectionPtr& c) { c->RollbackTrans(); }},
      {"Close", [](_ConnectionPtr& c) { c->Close(); }},
      {"release", [](_ConnectionPtr& c) { c = nullptr; }},
  };
  _ConnectionPtr next = Connect();
  next->SetBusyTimeout(kTimeoutMs);
  for (const auto& end : ends) {
    _ConnectionPtr first = Connect();
    first->BeginTrans();
    end.end(first);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(next->BeginTrans(), 1) << end.name;
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(kTimeoutMs / 2)) << end.name;
    next->CommitTrans();
  }
}

TEST_F(ConnectionTest, RollbackTransDropsTheWrites) {
  _ConnectionPtr connection = Connect();
  connection->BeginTrans();
  _RecordsetPtr goods = Query(connection, "SELECT nID_Gd, sName_Gd FROM Goods WHERE nID_Gd=1");
  goods->PutCollect("sName_Gd", "Screw");
  goods->Update();
  goods->Close();
  // Stored reads through a separate raw connection, so it still finds the committed name although
  // Update has already written the new one inside the transaction.
  EXPECT_EQ(Stored("SELECT sName_Gd FROM Goods WHERE nID_Gd=1"), "'Bolt'") << "not visible before commit";
  connection->RollbackTrans();
  EXPECT_EQ(Query(connection, "SELECT sName_Gd FROM Goods WHERE nID_Gd=1")->GetCollect("sName_Gd").TextValue().Utf8(),
            "Bolt");
}

TEST_F(ConnectionTest, ReleasingTheLastReferenceClosesTheFileAndRollsBack) {
  _ConnectionPtr connection;
  ASSERT_EQ(connection.CreateInstance("ADODB.Connection"), S_OK);
  connection->Open(path.c_str());
  connection->BeginTrans();
  {
    _RecordsetPtr goods;
    ASSERT_EQ(goods.CreateInstance("ADODB.Recordset"), S_OK);
    goods->Open("SELECT nID_Gd, sName_Gd FROM Goods WHERE nID_Gd=1", connection, adOpenStatic, adLockOptimistic,
                adCmdText);
    goods->PutCollect("sName_Gd", "Screw");
    goods->Update();
    // This drops only the caller's reference. The transaction has to survive until the recordset
    // is destroyed at the closing brace, with neither Close nor RollbackTrans called.
    connection = nullptr;  // the open recordset still holds the connection
  }
  // The recordset went last and took the connection with it: the lock is free, the write undone.
  _ConnectionPtr other = Connect();
  other->SetBusyTimeout(50);
  EXPECT_EQ(other->BeginTrans(), 1);
  other->CommitTrans();
  EXPECT_EQ(Stored("SELECT sName_Gd FROM Goods WHERE nID_Gd=1"), "'Bolt'");
}

}  // namespace
}  // namespace adotest
