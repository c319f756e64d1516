// Every query of the module opens as the guarded pattern says: static cursor (3), optimistic
// locking (3), command text (1), at each call site, on the success paths and the refusals alike.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frame/database_access.h"
#include "frame/shared_state.h"
#include "platform/ado/open_observer.h"
#include "tests/support/book_file.h"
#include "tests/support/connection.h"
#include "tests/support/message_log.h"
#include "utilities/ff.h"

namespace {

// Records the recordset openings reported while it lives. The observer holds `this`, so the
// destructor has to take it out before `calls` goes.
class OpenLog {
 public:
  OpenLog() {
    ado::SetOpenObserver([this](const ado::OpenCall& call) { calls.push_back(call); });
  }
  ~OpenLog() { ado::SetOpenObserver(nullptr); }
  std::vector<ado::OpenCall> calls;
};

TEST(GuardedPattern, EachCallSiteOpensWithStaticCursorOptimisticLockAndCommandText) {
  kvtest::BookFile book;
  // The row that the IsPurview(3, 12) case below finds.
  book.Exec("INSERT INTO Purview(nOpID_Pur, nType_Pur) VALUES (3, 12)");
  kvtest::BookFile notABook;
  // With System empty, the DataName query returns no row, so DbTestAndGetVer refuses this file
  // after one query.
  notABook.Exec("DELETE FROM System");
  _ConnectionPtr connection = kvtest::Connect(book.path());
  _ConnectionPtr other = kvtest::Connect(notABook.path());
  struct Case {
    const char* name;
    std::function<void()> call;
    std::vector<std::string> sql;
  } cases[] = {
      {"DbTestAndGetVer on a book",
       [&] {
         int version = 0;
         EXPECT_EQ(FF::DbTestAndGetVer(connection, version), 1);
       },
       {"SELECT * FROM System WHERE sKey_Sys='DataName'", "SELECT * FROM System WHERE sKey_Sys='DataVer'"}},
      {"DbTestAndGetVer refusing a file",
       [&] {
         // The refusal shows a message box; the log answers it with IDOK, so the test doesn't wait
         // for a user.
         kvtest::MessageLog log;
         int version = 0;
         EXPECT_EQ(FF::DbTestAndGetVer(other, version), 0);
       },
       {"SELECT * FROM System WHERE sKey_Sys='DataName'"}},
      {"IsPurview", [&] { EXPECT_TRUE(FF::IsPurview(connection, 3, 12)); },
       {"SELECT * FROM Purview WHERE nOpID_Pur=3 AND nType_Pur=12"}},
      {"OpenQuery on the shared slots",
       [&] {
         KVCtn() = connection;
         KVSet().CreateInstance("ADODB.Recordset");
         OpenQuery(KVSet(), "SELECT * FROM [Sort]", KVCtn());
         // The slots are shared, so the case closes and empties them again; otherwise they would
         // keep the connection beyond this test.
         KVSet()->Close();
         KVSet() = nullptr;
         KVCtn() = nullptr;
       },
       {"SELECT * FROM [Sort]"}},
  };
  for (const Case& c : cases) {
    // A new log for each case, made after the fixtures, so that neither their openings nor those
    // of an earlier case are counted.
    OpenLog log;
    c.call();
    std::vector<std::string> sql;
    for (const ado::OpenCall& call : log.calls) {
      sql.push_back(call.sourceUtf8);
      EXPECT_EQ(call.cursorType, adOpenStatic) << c.name << ": " << call.sourceUtf8;
      EXPECT_EQ(call.lockType, adLockOptimistic) << c.name << ": " << call.sourceUtf8;
      EXPECT_EQ(call.options, adCmdText) << c.name << ": " << call.sourceUtf8;
    }
    // Compares texts, order and number, so an added or dropped query fails here even if its flags
    // are right. A changed query text in FF needs the same change in the table.
    EXPECT_EQ(sql, c.sql) << c.name;
  }
}

}  // namespace
