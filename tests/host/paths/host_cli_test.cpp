// The host given book paths that it must refuse, and paths that it must take exactly as they
// are written. A refusal is a clear message and a non-zero exit, with the disk left as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "tests/host/paths/kvhost_process.h"
#include "tests/support/temp_dir.h"

namespace hosttest {
namespace {
namespace fs = std::filesystem;

std::string Repeat(char c, size_t n) { return std::string(n, c); }

class HostCli : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(home); }
  HostRun Run(const std::string& book) {
    return RunHost(home, {"--book", book, "--screenshots", tmp.file("shots")});
  }
  kvtest::TempDir tmp;
  const std::string home = tmp.file("张三/");  // a Chinese user name in the home folder
};

TEST_F(HostCli, RefusesUnusablePathsWithoutTouchingTheDisk) {
  struct Case {
    const char* what;
    std::function<std::string(const std::string& home)> prepare;  // makes the fixture, gives --book
    int exitCode;
    std::string message;
  } cases[] = {
      {"a name longer than the file system allows",
       [](const std::string& h) { return h + "new/" + Repeat('a', 300) + "/b.db"; }, 2, "a name in the path is too long"},
      {"a path longer than the system allows",
       [](const std::string& h) {
         std::string p = h;
         for (int i = 0; i < 25; ++i) p += Repeat('d', 200) + "/";
         return p + "b.db";
       },
       2, "the path is too long"},
      {"a folder that is a loop of links",
       [](const std::string& h) {
         fs::create_directory_symlink(h + "loop", h + "loop");
         return h + "loop/x.db";
       },
       2, "Too many levels of symbolic links"},
      {"a folder instead of a file", [](const std::string& h) { return h; }, 2, "it is not a file"},
      {"a file in place of a folder",
       [](const std::string& h) {
         kvtest::WriteFile(h + "notes.txt", "notes");
         return h + "notes.txt/x.db";
       },
       2, "is not a folder"},
      {"an empty path", [](const std::string&) { return std::string(); }, 2, "the path is empty"},
      // The provider's description holds the Chinese path: shown as it is, not as broken bytes.
      {"a Chinese file that is no database",
       [](const std::string& h) {
         fs::create_directory(h + "书");
         kvtest::WriteFile(h + "书/坏.db", "not a database");
         return h + "书/坏.db";
       },
       1, "file is not a database: \"@\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home);
    fs::create_directories(home);
    const std::string book = c.prepare(home);
    const auto before = Listing(home);
    const HostRun run = Run(book);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    std::string message = c.message;
    if (const size_t at = message.find('@'); at != std::string::npos) message.replace(at, 1, book);
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("account book:"), std::string::npos) << run.out;
    EXPECT_EQ(Listing(home), before);
  }
  EXPECT_EQ(kvtest::ReadFile(home + "书/坏.db"), "not a database");
}

// Every check comes before anything is made: a settings folder the host must refuse, or a book
// named in a folder that is not there, leaves no book and no folder behind.
TEST_F(HostCli, RefusesBeforeMakingAnything) {
  struct Case {
    const char* what;
    std::vector<std::string> args, env;
    std::string message;
  } cases[] = {
      {"XDG_CONFIG_HOME names a file", {}, {"XDG_CONFIG_HOME=" + home + "notes.txt"}, "notes.txt\" is not a folder"},
      {"a home folder name code page 936 lacks",
       {},
       {"XDG_CONFIG_HOME", "HOME=" + home + "R®"},
       "has a name code page 936 cannot hold"},
      {"--book in a folder that is not there", {"--book", home + "nonexistent/dir/x.db"}, {}, "does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home);
    fs::create_directories(home);
    kvtest::WriteFile(home + "notes.txt", "notes");
    const auto before = Listing(home);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--screenshots", tmp.file("shots")});
    const HostRun run = RunHost(home, args, -1, c.env);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(Listing(home), before);
  }
}

// Rights do not bind the superuser: as root the folders are handed to the unprivileged user
// "nobody" and the host runs as that user, from a copy beside them with its libraries, since
// the build may lie where that user cannot go (root's home folder is closed to others).
TEST_F(HostCli, RefusesFoldersItMayNotReadOrWrite) {
  fs::create_directories(home + "closed");
  fs::create_directories(home + "readonly");
  int user = -1;
  std::vector<std::string> env;
  if (geteuid() == 0) {
    user = 65534;
    const std::string bin = tmp.file("bin/");
    fs::create_directories(bin);
    for (const fs::path& from :
         {fs::path(HostProgram()), fs::path(KVHOST_MODULE_LIBRARY), fs::path(KVHOST_PLATFORM_LIBRARY)})
      fs::copy_file(from, bin + from.filename().string());
    env = {"KVHOST_UNDER_TEST=" + bin + fs::path(HostProgram()).filename().string(), "LD_LIBRARY_PATH=" + bin};
    const std::string root = tmp.file("");
    ASSERT_EQ(lchown(root.c_str(), user, user), 0);
    for (const auto& entry : fs::recursive_directory_iterator(root))
      ASSERT_EQ(lchown(entry.path().c_str(), user, user), 0) << entry.path();
  }
  fs::permissions(home + "closed", fs::perms::none);
  fs::permissions(home + "readonly", fs::perms::owner_read | fs::perms::owner_exec);
  const auto run = [&](const std::string& book) {
    return RunHost(home, {"--book", book, "--screenshots", tmp.file("shots")}, user, env);
  };
  const HostRun closed = run(home + "closed/x.db");
  const HostRun readonly = run(home + "readonly/x.db");
  fs::permissions(home + "closed", fs::perms::owner_all);
  fs::permissions(home + "readonly", fs::perms::owner_all);
  EXPECT_EQ(closed.exitCode, 2);
  EXPECT_NE(closed.err.find("Permission denied"), std::string::npos) << closed.err;
  EXPECT_EQ(readonly.exitCode, 2);
  EXPECT_NE(readonly.err.find("cannot be written"), std::string::npos) << readonly.err;
  EXPECT_TRUE(fs::is_empty(home + "closed"));
  EXPECT_TRUE(fs::is_empty(home + "readonly"));
}

// Blanks, '=', ';', quotes and Chinese characters are part of the name: the first run creates
// exactly that file and the second opens it.
TEST_F(HostCli, TakesBookPathsExactly) {
  const char* names[] = {"a=b.db", "c.db ", " lead.db", "x;Mode=Read.db", "q\"uo'te.db", "书/帐簿.db"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    fs::remove_all(home);
    fs::create_directories(home + "books/书");
    const std::string book = home + "books/" + name;
    const HostRun first = Run(book);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("created:       " + book + "\n"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("categories:    56\n"), std::string::npos) << first.out;
    EXPECT_TRUE(fs::is_regular_file(book));
    // Nothing beside it but the engine's own files named after it ("<name>-lock").
    const auto made = Listing(home + "books");
    for (const std::string& entry : made) {
      if (entry.back() != '/') {
        EXPECT_EQ(entry.rfind(name, 0), 0u) << entry;
      }
    }
    const HostRun second = Run(book);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out.find("created:"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("account book:  " + book + "\n"), std::string::npos) << second.out;
    EXPECT_EQ(Listing(home + "books"), made);
  }
}

// The default book and the settings folder below a Chinese home folder.
TEST_F(HostCli, DefaultBookBelowAChineseHome) {
  const HostRun first = RunHost(home, {"--screenshots", tmp.file("shots")});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_TRUE(fs::is_regular_file(home + "data/kornval/demo-book.db"));
  EXPECT_TRUE(fs::is_directory(home + "config/kornval"));
  const HostRun second = RunHost(home, {"--screenshots", tmp.file("shots")});
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(second.out.find("created:"), std::string::npos) << second.out;
}

TEST_F(HostCli, RefusesBadArguments) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--book"}, {"--bogus"}}) {
    const HostRun run = RunHost(home, args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("usage: kvhost"), std::string::npos) << run.err;
  }
  EXPECT_TRUE(Listing(home).empty());
}

}  // namespace
}  // namespace hosttest
