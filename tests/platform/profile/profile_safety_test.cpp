// Writes under stress: killed writers, concurrent writers and writes that fail.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "platform/win32/profile.h"
#include "temp_folder.h"

namespace {

// Runs `body` in a child process that ends with its result as exit code.
pid_t Spawn(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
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

TEST(ProfileSafety, WriteIntoMissingFolderFailsAndCreatesNothing) {
  TempFolder folder;
  EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "v", (folder / "missing/x.ini").c_str()));
  EXPECT_TRUE(folder.Entries().empty());
}

TEST(ProfileSafety, WriteIntoReadOnlyFolderFailsAndKeepsFile) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root: folder permissions do not stop root";
  TempFolder folder;
  folder.Put("ro.ini", "[A]\nk=old\n");
  ASSERT_EQ(chmod(folder.path().c_str(), 0500), 0);
  EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "new", (folder / "ro.ini").c_str()));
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
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{"full.ini", "full.ini.lock"}));
}

}  // namespace
