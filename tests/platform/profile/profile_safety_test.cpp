// Writes under stress: killed writers, concurrent writers, a held lock, writes that fail, huge
// files and a lack of memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/profile.h"
#include "platform/win32/profile_files.h"
#include "temp_folder.h"

namespace {

// Exit code of a child whose body let an exception escape.
constexpr int kExceptionEscaped = 99;

// Runs `body` in a child process that ends with its result as exit code.
pid_t Spawn(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    int code = kExceptionEscaped;
    try {
      code = body();
    } catch (...) {
    }
    _exit(code);
  }
  return pid;
}

int WaitExitCode(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string FileWithValue(const std::string& value) {
  return "[Keep]\nfirst=1\n[Crash]\nv=" + value + "\n; closing comment\n[Tail]\nlast=2\n";
}

TEST(ProfileSafety, WriterKilledAtAnyMomentLeavesOldOrNewFile) {
  TempFolder folder;
  const std::string path = folder / "crash.ini";
  const std::string valueA(48 * 1024, 'a');
  const std::string valueB(64 * 1024, 'b');
  const std::string fileA = FileWithValue(valueA);
  const std::string fileB = FileWithValue(valueB);
  folder.Put("crash.ini", fileA);

  std::random_device seedSource;
  const unsigned seed = seedSource();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMicros(0, 20000);
  int seenA = 0, seenB = 0;
  std::string readBack(valueB.size() + 16, '\0');

  for (int round = 0; round < 50; ++round) {
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    pid_t child = Spawn([&] {
      close(started[0]);
      for (unsigned i = 1;; ++i) {
        if (!WritePrivateProfileStringA("Crash", "v", (i % 2 ? valueB : valueA).c_str(), path.c_str())) return 3;
        if (i == 1 && write(started[1], "s", 1) != 1) return 4;
      }
    });
    ASSERT_GT(child, 0);
    close(started[1]);
    char signal = 0;
    ASSERT_EQ(read(started[0], &signal, 1), 1) << "the writer ended before its first write";
    close(started[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
    kill(child, SIGKILL);
    ASSERT_EQ(WaitExitCode(child), 128 + SIGKILL) << "the writer failed on its own";

    const std::string content = folder.Read("crash.ini");
    ASSERT_TRUE(content == fileA || content == fileB)
        << "round " << round << ": torn file of " << content.size() << " bytes";
    DWORD n = GetPrivateProfileStringA("crash", "V", "", readBack.data(), static_cast<DWORD>(readBack.size()),
                                       path.c_str());
    EXPECT_EQ(readBack.substr(0, n), content == fileA ? valueA : valueB);
    (content == fileA ? seenA : seenB)++;
  }
  std::printf("killed writer left value A %d times, value B %d times\n", seenA, seenB);
  // What killed writers left behind goes with the next write.
  EXPECT_TRUE(WritePrivateProfileStringA("Tail", "last", "3", path.c_str()));
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"crash.ini"});
}

// Only temporary files named as a writer of this file names them go; nothing else is touched.
TEST(ProfileSafety, NextWriteRemovesLeftoverTemporaryFilesOfItsFileOnly) {
  TempFolder folder;
  folder.Put("x.ini", "[A]\nk=1\n");
  const std::set<std::string> kept = {"x.ini", ".x.ini.tmpnotmine", "x.ini.tmp12-3-456", ".x.ini.tmp12-3",
                                      ".x.ini.tmp12-3-456-7", ".y.ini.tmp12-3-456"};
  for (const std::string& name : kept)
    if (name != "x.ini") folder.Put(name, "other");
  folder.Put(".x.ini.tmp4242-0-123456789", "[A]\nk=half");
  folder.Put(".x.ini.tmp1-17-5", "");
  ASSERT_EQ(mkdir((folder / ".x.ini.tmp9-9-9").c_str(), 0700), 0);  // not a file: stays
  EXPECT_TRUE(WritePrivateProfileStringA("A", "k", nullptr, (folder / "none.ini").c_str()));
  EXPECT_EQ(folder.Entries().size(), kept.size() + 3) << "a write that changes nothing removes nothing";
  EXPECT_TRUE(WritePrivateProfileStringA("A", "k", "2", (folder / "x.ini").c_str()));
  std::set<std::string> expected = kept;
  expected.insert(".x.ini.tmp9-9-9");
  EXPECT_EQ(folder.Entries(), expected);
  EXPECT_EQ(folder.Read("x.ini"), "[A]\nk=2\n");
}

TEST(ProfileSafety, ConcurrentWritersOfDifferentKeysLoseNone) {
  TempFolder folder;
  const std::string path = folder / "shared.ini";
  constexpr int kKeys = 200;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  auto writer = [&](int who) {
    return [&, who] {
      close(go[1]);
      char c;
      if (read(go[0], &c, 1) != 0) return 5;  // starts when the parent closes its end
      for (int i = 0; i < kKeys; ++i) {
        std::string key = "w" + std::to_string(who) + "_" + std::to_string(i);
        if (!WritePrivateProfileStringA("Shared", key.c_str(), std::to_string(i).c_str(), path.c_str())) return 6;
      }
      return 0;
    };
  };
  pid_t first = Spawn(writer(1));
  pid_t second = Spawn(writer(2));
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  close(go[0]);
  close(go[1]);
  EXPECT_EQ(WaitExitCode(first), 0);
  EXPECT_EQ(WaitExitCode(second), 0);

  const std::string content = folder.Read("shared.ini");
  EXPECT_EQ(static_cast<int>(std::count(content.begin(), content.end(), '=')), 2 * kKeys);
  for (int who = 1; who <= 2; ++who) {
    for (int i = 0; i < kKeys; ++i) {
      std::string key = "w" + std::to_string(who) + "_" + std::to_string(i);
      EXPECT_EQ(GetPrivateProfileIntA("Shared", key.c_str(), -1, path.c_str()), static_cast<UINT>(i)) << key;
    }
  }
}

// Something at the path that is no regular file is refused at once: readers give the default,
// writers fail, and it stays as it was. Each case runs in a child with an alarm, so a call that
// blocks (opening a FIFO nobody writes) or reads for ever (a device) ends it by SIGALRM.
TEST(ProfileSafety, PathThatIsNoRegularFileIsRefusedAtOnce) {
  TempFolder folder;
  const std::string fifo = folder / "fifo.ini", dir = folder / "dir.ini";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  ASSERT_EQ(symlink(fifo.c_str(), (folder / "to-fifo.ini").c_str()), 0);
  // Only read: a write through a link replaces the link's target.
  ASSERT_EQ(symlink("/dev/zero", (folder / "to-zero.ini").c_str()), 0);
  const std::set<std::string> before = folder.Entries();
  const struct {
    const char* name;
    bool write;
  } cases[] = {{"fifo.ini", true}, {"to-fifo.ini", true}, {"dir.ini", true}, {"to-zero.ini", false}};
  for (const auto& c : cases) {
    const std::string path = folder / c.name;
    pid_t child = Spawn([&] {
      alarm(10);
      char buffer[16];
      if (GetPrivateProfileStringA("A", "k", "dflt", buffer, sizeof buffer, path.c_str()) != 4 ||
          std::string(buffer) != "dflt")
        return 10;
      if (GetPrivateProfileIntA("A", "n", 7, path.c_str()) != 7) return 11;
      if (!c.write) return 0;
      if (WritePrivateProfileStringA("A", "k", "v", path.c_str())) return 12;
      win32::profile::FileLock lock;  // also when a FIFO comes in after the writer's first look
      return lock.Acquire(path, std::chrono::milliseconds(100)) ? 13 : 0;
    });
    ASSERT_GT(child, 0);
    EXPECT_EQ(WaitExitCode(child), 0) << c.name << " (142: blocked until the alarm)";
  }
  struct stat st {};
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(folder.Entries(), before);
}

TEST(ProfileSafety, WriteIntoMissingFolderFailsAndCreatesNothing) {
  TempFolder folder;
  EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "v", (folder / "missing/x.ini").c_str()));
  EXPECT_TRUE(folder.Entries().empty());
}

// Folder permissions do not stop root: as root, the write runs in a child that hands the folder
// to the unprivileged user "nobody" and becomes that user first.
TEST(ProfileSafety, WriteIntoReadOnlyFolderFailsAndKeepsFile) {
  TempFolder folder;
  folder.Put("ro.ini", "[A]\nk=old\n");
  const std::string path = folder / "ro.ini";
  ASSERT_EQ(chmod(folder.path().c_str(), 0500), 0);
  pid_t child = Spawn([&] {
    if (geteuid() == 0) {
      const uid_t nobody = 65534;
      if (chown(folder.path().c_str(), nobody, nobody) != 0 || chown(path.c_str(), nobody, nobody) != 0) return 2;
      if (setgid(nobody) != 0 || setuid(nobody) != 0) return 2;
    }
    if (access(path.c_str(), R_OK) != 0) return 3;  // the file must stay readable, only the folder is closed
    return WritePrivateProfileStringA("A", "k", "new", path.c_str()) ? 1 : 0;
  });
  ASSERT_GT(child, 0);
  EXPECT_EQ(WaitExitCode(child), 0) << "the write should have reported failure";
  ASSERT_EQ(chmod(folder.path().c_str(), 0700), 0);
  EXPECT_EQ(folder.Read("ro.ini"), "[A]\nk=old\n");
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"ro.ini"});
}

// A file size limit makes the data write fail half-way, as a full disk does.
TEST(ProfileSafety, WriteThatRunsOutOfSpaceFailsAndKeepsFile) {
  TempFolder folder;
  const std::string path = folder / "full.ini";
  const std::string before = "[A]\nk=old\n";
  folder.Put("full.ini", before);
  const std::string big(16 * 1024, 'x');
  pid_t child = Spawn([&] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    return WritePrivateProfileStringA("A", "k", big.c_str(), path.c_str()) ? 1 : 0;
  });
  ASSERT_GT(child, 0);
  EXPECT_EQ(WaitExitCode(child), 0) << "the write should have reported failure";
  EXPECT_EQ(folder.Read("full.ini"), before);
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{"full.ini"}));

  // A file that did not exist still does not.
  const std::string fresh = folder / "fresh.ini";
  child = Spawn([&] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    return WritePrivateProfileStringA("A", "k", big.c_str(), fresh.c_str()) ? 1 : 0;
  });
  ASSERT_GT(child, 0);
  EXPECT_EQ(WaitExitCode(child), 0) << "the write should have reported failure";
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{"full.ini"}));
}

// Another process holds the file's lock (as a writer does while it works, see profile.h): a
// write gives up after a bounded wait and changes nothing; reads go on meanwhile.
TEST(ProfileSafety, WriteWaitsBoundedTimeForTheLockThenFails) {
  TempFolder folder;
  const std::string path = folder / "locked.ini";
  const std::string before = "[A]\nk=old\n";
  folder.Put("locked.ini", before);
  int held[2], release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t holder = Spawn([&] {
    close(held[0]);
    close(release[1]);
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) return 2;
    if (write(held[1], "h", 1) != 1) return 3;
    char c;
    return read(release[0], &c, 1) == 0 ? 0 : 4;  // holds until the parent closes its end
  });
  ASSERT_GT(holder, 0);
  close(held[1]);
  close(release[0]);
  char c = 0;
  ASSERT_EQ(read(held[0], &c, 1), 1);
  close(held[0]);

  // In a child with an alarm: a write that waits for ever ends it by SIGALRM.
  pid_t writer = Spawn([&] {
    alarm(30);
    return WritePrivateProfileStringA("A", "k", "new", path.c_str()) ? 1 : 0;
  });
  ASSERT_GT(writer, 0);
  char buffer[16];
  EXPECT_EQ(GetPrivateProfileStringA("A", "k", "", buffer, sizeof buffer, path.c_str()), 3u);
  EXPECT_EQ(WaitExitCode(writer), 0) << "the write should have given up and reported failure";
  EXPECT_EQ(folder.Read("locked.ini"), before);
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"locked.ini"});

  close(release[1]);
  EXPECT_EQ(WaitExitCode(holder), 0);
  EXPECT_TRUE(WritePrivateProfileStringA("A", "k", "new", path.c_str()));
  EXPECT_EQ(folder.Read("locked.ini"), "[A]\nk=new\n");
}

TEST(ProfileSafety, FourWritersOfOneFileLoseNoKey) {
  TempFolder folder;
  const std::string path = folder / "four.ini";
  constexpr int kWriters = 4, kKeys = 100;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t writers[kWriters];
  for (int who = 0; who < kWriters; ++who) {
    writers[who] = Spawn([&, who] {
      close(go[1]);
      char c;
      if (read(go[0], &c, 1) != 0) return 5;
      for (int i = 0; i < kKeys; ++i) {
        // Half of the writes go to a section of their own, half to the shared one.
        std::string section = i % 2 ? "Shared" : "W" + std::to_string(who);
        std::string key = "k" + std::to_string(who) + "_" + std::to_string(i);
        if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), std::to_string(i).c_str(), path.c_str()))
          return 6;
      }
      return 0;
    });
    ASSERT_GT(writers[who], 0);
  }
  close(go[0]);
  close(go[1]);
  for (pid_t w : writers) EXPECT_EQ(WaitExitCode(w), 0);
  for (int who = 0; who < kWriters; ++who)
    for (int i = 0; i < kKeys; ++i) {
      std::string section = i % 2 ? "Shared" : "W" + std::to_string(who);
      std::string key = "k" + std::to_string(who) + "_" + std::to_string(i);
      EXPECT_EQ(GetPrivateProfileIntA(section.c_str(), key.c_str(), -1, path.c_str()), static_cast<UINT>(i)) << key;
    }
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"four.ini"});
}

#if defined(__SANITIZE_ADDRESS__)
#define KV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ADDRESS_SANITIZER 1
#endif
#endif

// Bytes of address space the process has mapped now.
size_t MappedBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;
  return 0;
}

// Runs `body` in a child whose address space may grow by at most `extra` bytes; a std::bad_alloc
// that escapes ends the child with SIGABRT.
int RunWithMemoryLimit(size_t extra, const std::function<int()>& body) {
  pid_t child = Spawn([&] {
    size_t limit = MappedBytes() + extra;
    rlimit r{limit, limit};
    if (setrlimit(RLIMIT_AS, &r) != 0) return 2;
    return body();
  });
  return child > 0 ? WaitExitCode(child) : -1;
}

// 100 MB of blank lines before the section: reads and writes keep a bounded part of the file.
TEST(ProfileSafety, HugeFileOfBlankLinesIsReadAndWrittenInBoundedMemory) {
#ifdef KV_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under an address-space limit";
#endif
  TempFolder folder;
  const std::string path = folder / "huge.ini";
  {
    std::ofstream out(path, std::ios::binary);
    const std::string blanks(1 << 20, '\n');
    for (int i = 0; i < 100; ++i) out << blanks;
    out << "[A]\nk=v\nn=42\n";
    ASSERT_TRUE(out.flush());
  }
  int code = RunWithMemoryLimit(64 << 20, [&] {
    char buffer[8];
    if (GetPrivateProfileStringA("A", "k", "", buffer, sizeof buffer, path.c_str()) != 1 || buffer[0] != 'v') return 10;
    if (GetPrivateProfileIntA("A", "n", 0, path.c_str()) != 42) return 11;
    if (!WritePrivateProfileStringA("A", "k", "w", path.c_str())) return 12;
    if (GetPrivateProfileStringA("A", "k", "", buffer, sizeof buffer, path.c_str()) != 1 || buffer[0] != 'w') return 13;
    return 0;
  });
  EXPECT_EQ(code, 0);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, (100 << 20) + 13);
}

// A read that cannot get the memory it needs gives the default instead of ending the process.
TEST(ProfileSafety, ReadOutOfMemoryGivesTheDefault) {
#ifdef KV_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under an address-space limit";
#endif
  TempFolder folder;
  const std::string path = folder / "long.ini";
  folder.Put("long.ini", "[A]\nk=" + std::string(48 << 20, 'x') + "\n");
  std::vector<char> buffer(64 << 20, '#');  // the caller's buffer is there before the limit
  int code = RunWithMemoryLimit(8 << 20, [&] {
    DWORD n = GetPrivateProfileStringA("A", "k", "dflt", buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
    return n == 4 && std::string(buffer.data()) == "dflt" ? 0 : 10;
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
