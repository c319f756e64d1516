// Every writer creates its file and never overwrites or disturbs what is already there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "host/book/book_generator.h"
#include "host/book/book_writer.h"
#include "tests/host/book/book_reader.h"
#include "tests/support/temp_dir.h"

namespace book_test {
namespace {

using Writer = std::function<bool(const std::string&, std::string*)>;

// The writers stand behind one signature, so that each refusal test can loop over them; the scale
// writer needs a lambda to fix its two extra numbers.
const std::pair<const char*, Writer> kWriters[] = {
    {"empty", book::CreateEmptyBook},
    {"demo", book::CreateDemoBook},
    {"scale", [](const std::string& path, std::string* error) {
       return book::CreateScaleBook(path, 50, 500, error);
     }},
};

TEST(BookFileTest, EmptyBookHasTheSchemaAndSystemRowsOnly) {
  kvtest::TempDir dir;
  const std::string path = dir.file("empty.kvb");
  std::string error;
  ASSERT_TRUE(book::CreateEmptyBook(path, &error)) << error;
  BookReader book(path);
  CheckBookBasics(book);
  for (const char* table : {"[Sort]", "Goods", "Purview"})
    EXPECT_EQ(book.Int(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
  // The whole list is compared, so an index that SQLite adds by itself for a UNIQUE constraint,
  // which is also listed in sqlite_master, would fail the test too.
  EXPECT_EQ(book.Column("SELECT name FROM sqlite_master WHERE type='index' ORDER BY name"),
            (std::vector<std::string>{"Goods_Code", "Goods_Name", "Goods_SortID", "Goods_Spec",
                                      "Sort_Grade", "Sort_GradePrefix"}));
}

// Two kinds of file stand in the way, a plain text and a valid book, so a writer that accepts what
// already looks like a book is caught as well.
TEST(BookFileTest, RefusesAnExistingFileAndLeavesItUntouched) {
  kvtest::TempDir dir;
  const std::string other = dir.file("other.txt");
  kvtest::WriteFile(other, "not a book\n");
  const std::string demo = dir.file("demo.kvb");
  std::string error;
  ASSERT_TRUE(book::CreateDemoBook(demo, &error)) << error;
  const std::string demoBytes = kvtest::ReadFile(demo);

  for (const auto& [name, write] : kWriters) {
    for (const auto& [path, bytes] : {std::pair{other, std::string("not a book\n")},
                                      std::pair{demo, demoBytes}}) {
      error.clear();
      EXPECT_FALSE(write(path, &error)) << name << " over " << path;
      EXPECT_NE(error.find("already exists"), std::string::npos) << error;
      EXPECT_TRUE(kvtest::ReadFile(path) == bytes) << name << " changed " << path;
      EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    }
  }
}

// A journal left beside the path would be rolled back into the new file by SQLite.
TEST(BookFileTest, RefusesAPathWithAJournalBesideIt) {
  kvtest::TempDir dir;
  const std::string path = dir.file("book.kvb");
  kvtest::WriteFile(path + "-journal", "stale journal");
  for (const auto& [name, write] : kWriters) {
    std::string error;
    EXPECT_FALSE(write(path, &error)) << name;
    EXPECT_NE(error.find("journal"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(path)) << name;
    EXPECT_EQ(kvtest::ReadFile(path + "-journal"), "stale journal");
  }
}

// The message has to name the path, and the missing folder must not be created on the way.
TEST(BookFileTest, FailsWithAMessageInAMissingFolder) {
  kvtest::TempDir dir;
  const std::string path = dir.file("missing/book.kvb");
  for (const auto& [name, write] : kWriters) {
    std::string error;
    EXPECT_FALSE(write(path, &error)) << name;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
  }
}

// A fill that fails half way leaves no half-written book behind.
TEST(BookFileTest, RemovesTheFileWhenTheFillFails) {
  kvtest::TempDir dir;
  const std::string path = dir.file("book.kvb");
  std::string error;
  // The second category repeats the id 1 under a different code, so one row has already been added
  // when SQLite reports the UNIQUE violation. The error must carry that text, and neither the book
  // nor its journal may stay.
  EXPECT_FALSE(book::WriteBook(
      path,
      [](book::BookWriter& writer) {
        writer.AddCategory({1, "全部货物", ""});
        writer.AddCategory({1, "重复", "01"});
      },
      &error));
  EXPECT_NE(error.find("UNIQUE"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
}

// A writer killed half way (a host killed during its first start) leaves no file at the book's
// path, only its temporary file beside it, and a second run writes the book.
TEST(BookFileTest, AWriterKilledHalfWayLeavesNoBookAndARerunWritesIt) {
  kvtest::TempDir dir;
  const std::string path = dir.file("book.kvb");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    book::WriteBook(
        path,
        [](book::BookWriter& writer) {
          // One row goes in before the kill. SIGKILL cannot be caught, so no destructor or cleanup
          // of the writer runs in the child.
          writer.AddCategory({1, "全部货物", ""});
          ::kill(::getpid(), SIGKILL);
        },
        nullptr);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The status tells the kill apart from a normal exit; an end through _exit(0) would mean that
  // the fill callback never got to the kill.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_FALSE(std::filesystem::exists(path));
  int leftovers = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    leftovers += entry.path().filename().string().rfind("book.kvb.part-", 0) == 0;
  EXPECT_EQ(leftovers, 1) << "the temporary file of the killed writer";

  std::string error;
  // The leftover has another name than the book, so it does not stand in the way of this run.
  ASSERT_TRUE(book::CreateDemoBook(path, &error)) << error;
  BookReader book(path);
  CheckBookBasics(book);
}

// Finishing never replaces a file that appeared at the path while the book was written.
TEST(BookFileTest, AFileMadeAtThePathDuringTheWriteIsKept) {
  kvtest::TempDir dir;
  const std::string path = dir.file("book.kvb");
  std::string error;
  // The callback makes the file itself, so the path is free when WriteBook starts and taken when
  // it finishes. The write must then fail, keep the foreign bytes and remove its own temporary
  // file; the one entry counted at the end is that foreign file.
  EXPECT_FALSE(book::WriteBook(
      path, [&](book::BookWriter&) { kvtest::WriteFile(path, "made meanwhile\n"); }, &error));
  EXPECT_NE(error.find("already exists"), std::string::npos) << error;
  EXPECT_EQ(kvtest::ReadFile(path), "made meanwhile\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file left";
}

}  // namespace
}  // namespace book_test
