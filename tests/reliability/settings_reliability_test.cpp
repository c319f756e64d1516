// The settings file under kill -9 and under two writers, with real processes and files.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <thread>

#include "platform/win32/profile.h"
#include "tests/reliability/child_process.h"
#include "tests/reliability/reliability_values.h"
#include "tests/support/temp_dir.h"

namespace {

using kvtest::TempDir;

std::string FileWith(const std::string& value) {
  // The comment, the second key and the sections around the value are there so that comparing the
  // whole file also shows damage outside the value being written.
  return "; kept as it is\n[Before]\nA=1\n\n[Crash]\nValue=" + value + "\nOther=keep\n[After]\nB=2\n";
}

std::string ReadValue(const std::string& file, const char* section, const char* key) {
  // Roomy enough for a settings value, which is a little over 400 characters; a shorter buffer
  // would cut it and make it look torn.
  char buffer[2048];
  GetPrivateProfileStringA(section, key, "<missing>", buffer, sizeof buffer, file.c_str());
  return buffer;
}

// Names in the folder other than the settings file and the worker's output.
std::vector<std::string> Leftovers(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name != "Kornval.ini" && name != "worker.out") names.push_back(name);
  }
  return names;
}

TEST(SettingsCrash, KilledWriterLeavesTheWholeOldOrNewFile) {
  const int rounds = kvrel::Rounds(12);
  std::mt19937 random(std::random_device{}());
  // A random pause of 0 to 15 ms lets the kills fall at different moments of the writer's loop.
  std::uniform_int_distribution<int> delay(0, 15);
  TempDir dir;
  const std::string file = dir.file("Kornval.ini");
  long writesSeen = 0;
  int killsLeavingTemporary = 0;
  for (int round = 0; round < rounds; ++round) {
    // Each round starts again from value 0, so a number of 1 or more can only come from this
    // round's writer.
    kvtest::WriteFile(file, FileWith(kvrel::SettingsValue(0)));
    kvrel::Child writer({"settings-loop", file}, dir.file("worker.out"));
    ASSERT_TRUE(kvrel::WaitUntil([&] { return !writer.Output().empty(); })) << "the writer never wrote";
    std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
    // Kill also reaps the child, so nothing writes any more when the file is read below.
    writer.Kill();

    const std::string content = kvtest::ReadFile(file);
    const long written = kvrel::SettingsRound(ReadValue(file, "Crash", "Value"));
    // Fails for -1, a value that is not whole, and for 0, the starting value.
    ASSERT_GE(written, 1) << "round " << round << ": torn value in\n" << content;
    // Rebuilds the full file from the round number found and compares every byte.
    ASSERT_EQ(content, FileWith(kvrel::SettingsValue(written))) << "round " << round;
    writesSeen += written;
    if (!Leftovers(dir).empty()) ++killsLeavingTemporary;
  }
  // What the killed writers left goes with the next write.
  ASSERT_TRUE(WritePrivateProfileStringA("Crash", "Value", "after", file.c_str()));
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(Leftovers(dir).empty()) << Leftovers(dir).front();
  kvrel::Figure("settings kill -9: " + std::to_string(rounds) + " rounds, " + std::to_string(writesSeen) +
                " writes, 0 torn files, " + std::to_string(killsLeavingTemporary) +
                " kills left a temporary file, none left after the next write");
}

// A temporary file left by a writer killed between creating it and renaming it over the file
// (named as writers name them: pid, counter, nanoseconds): the next write removes it.
TEST(SettingsCrash, NextWriteRemovesLeftoverTemporaryFiles) {
  TempDir dir;
  const std::string file = dir.file("Kornval.ini");
  kvtest::WriteFile(file, FileWith("1"));
  // The leftover holds a complete file with another value, so the read below would also show it if
  // the next write had picked that up instead of the real one.
  kvtest::WriteFile(dir.file(".Kornval.ini.tmp999999-1-123456789"), FileWith("half"));
  ASSERT_TRUE(WritePrivateProfileStringA("Crash", "Value", "2", file.c_str()));
  EXPECT_EQ(ReadValue(file, "Crash", "Value"), "2");
  EXPECT_TRUE(Leftovers(dir).empty()) << Leftovers(dir).front();
}

TEST(SettingsWriters, TwoProcessesWritingDifferentKeysLoseNone) {
  // KV_RELIABILITY_ROUNDS sets the number of keys per writer here.
  const int keys = kvrel::Rounds(40);
  TempDir dir;
  const std::string file = dir.file("Kornval.ini");
  kvrel::Child first({"settings-keys", file, "a", std::to_string(keys)}, dir.file("a.out"));
  // Both writers are started before either is waited for, so their writes can overlap.
  kvrel::Child second({"settings-keys", file, "b", std::to_string(keys)}, dir.file("b.out"));
  ASSERT_EQ(first.Wait(), 0);
  ASSERT_EQ(second.Wait(), 0);
  int missing = 0;
  for (const char* prefix : {"a", "b"})
    for (int j = 0; j < keys; ++j) {
      const std::string key = prefix + std::to_string(j);
      // Key "a7" must hold "7". A key lost when one writer overwrites the other's file reads as
      // "<missing>" and is counted.
      if (ReadValue(file, "Keys", key.c_str()) != std::to_string(j)) ++missing;
    }
  EXPECT_EQ(missing, 0) << kvtest::ReadFile(file);
  kvrel::Figure("settings two writers: " + std::to_string(2 * keys) + " keys written, " + std::to_string(missing) +
                " lost");
}

}  // namespace
