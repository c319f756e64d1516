/*
 * Drives database calls into failure and checks the message box and the exit code that end the
 * process. The error path does not return, so each case runs in a child process through
 * EXPECT_EXIT. The child installs the message box hook, fills the shared slots it needs, and then
 * fails inside GuardDatabase or in a direct call of ShowDatabaseErrorAndExit. The hook writes the
 * box to standard error, where the pattern of the test looks for it.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "frame/database_access.h"
#include "frame/shared_state.h"
#include "platform/afx/app.h"
#include "platform/afx/message_box.h"
#include "tests/support/book_file.h"
#include "tests/support/connection.h"

namespace {

// In the child process: the host's application object, and a message box that reports its
// caption, style and text on standard error instead of waiting for a user.
void HostWithReportingMessageBox() {
  // These are static so that the application object and its arguments outlive this function; the
  // box is shown after it has returned.
  static int argc = 1;
  static char name[] = "host";
  static char* argv[] = {name, nullptr};
  static CWinApp app(argc, argv, GBK("进销存主机"));
  afx::SetMessageBoxHook([](const CString& text, const CString& caption, UINT type) {
    std::fprintf(stderr, "<box caption=%s type=%u>%s</box>\n", caption.ToUtf8().c_str(), type, text.ToUtf8().c_str());
    return IDOK;
  });
}

TEST(DatabaseErrorPathDeathTest, MissingTableShowsTheProviderTextAndEndsWithCodeOne) {
  kvtest::BookFile book;
  EXPECT_EXIT(
      {
        HostWithReportingMessageBox();
        KVCtn() = kvtest::Connect(book.path());
        KVSet().CreateInstance("ADODB.Recordset");
        GuardDatabase([] { OpenQuery(KVSet(), "SELECT * FROM Nope", KVCtn()); });
      },
      ::testing::ExitedWithCode(1),
      "<box caption=进销存主机 type=16>IDispatch error #3127\r\n\r\n.*no such table: Nope</box>");
}

TEST(DatabaseErrorPathDeathTest, UnknownFieldShowsTheMessageOfItsCode) {
  kvtest::BookFile book;
  EXPECT_EXIT(
      {
        HostWithReportingMessageBox();
        KVCtn() = kvtest::Connect(book.path());
        KVSet().CreateInstance("ADODB.Recordset");
        GuardDatabase([] {
          OpenQuery(KVSet(), "SELECT * FROM System", KVCtn());
          (void)KVSet()->GetCollect("sNoSuchField");
        });
      },
      ::testing::ExitedWithCode(1), "type=16>Unknown error 0x800A0CC1\r\n\r\n.*sNoSuchField");
}

// The recordset slot is left unfilled. The pattern runs from the blank line straight to the
// closing tag, which shows that no description follows.
TEST(DatabaseErrorPathDeathTest, EmptyRecordsetSlotGivesInvalidPointerWithEmptyDescription) {
  kvtest::BookFile book;
  EXPECT_EXIT(
      {
        HostWithReportingMessageBox();
        KVCtn() = kvtest::Connect(book.path());
        GuardDatabase([] { OpenQuery(KVSet(), "SELECT * FROM System", KVCtn()); });
      },
      ::testing::ExitedWithCode(1), "type=16>无效指针\r\n\r\n</box>");
}

TEST(DatabaseErrorPathDeathTest, EmptyConnectionSlotGivesInvalidPointer) {
  EXPECT_EXIT(
      {
        HostWithReportingMessageBox();
        KVSet().CreateInstance("ADODB.Recordset");
        GuardDatabase([] { OpenQuery(KVSet(), "SELECT * FROM System", KVCtn()); });
      },
      ::testing::ExitedWithCode(1), "type=16>无效指针\r\n\r\n</box>");
}

// The number after # is the code's distance from 0x80040200: 0x80040205 gives 5. By the same rule
// the 3127 of the missing table, 0xC37, belongs to 0x80040E37.
TEST(DatabaseErrorPathDeathTest, CodesWithoutSystemMessageTakeTheFallbackTexts) {
  EXPECT_EXIT(
      {
        HostWithReportingMessageBox();
        ShowDatabaseErrorAndExit(_com_error(static_cast<HRESULT>(0x80040205u), "provider text"));
      },
      ::testing::ExitedWithCode(1), ">IDispatch error #5\r\n\r\nprovider text</box>");
  // At distance 0 there is no number to show, so the text falls back to the whole code in
  // hexadecimal.
  EXPECT_EXIT(
      {
        HostWithReportingMessageBox();
        ShowDatabaseErrorAndExit(_com_error(static_cast<HRESULT>(0x80040200u)));
      },
      ::testing::ExitedWithCode(1), ">Unknown error 0x80040200\r\n\r\n</box>");
}

// A provider text with characters GBK lacks keeps the rest of its text; each such character is "?".
TEST(DatabaseErrorPathDeathTest, DescriptionWithCharactersGbkLacksIsShownLossily) {
  kvtest::BookFile book;
  // A view over a table that is gone: the provider's text names that table.
  book.Exec("CREATE TABLE [Kornval®s] (n); CREATE VIEW Gone AS SELECT * FROM [Kornval®s]; DROP TABLE [Kornval®s]");
  // The question mark is escaped because it is an operator in the pattern; bare, it would make the
  // l optional and match no "?" in the output.
  EXPECT_EXIT(
      {
        HostWithReportingMessageBox();
        KVCtn() = kvtest::Connect(book.path());
        KVSet().CreateInstance("ADODB.Recordset");
        GuardDatabase([] { OpenQuery(KVSet(), "SELECT * FROM Gone", KVCtn()); });
      },
      ::testing::ExitedWithCode(1), "type=16>IDispatch error #3127\r\n\r\n.*no such table: main.Kornval\\?s</box>");
}

}  // namespace
