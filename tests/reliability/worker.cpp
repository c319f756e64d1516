// The child process of the crash and concurrency tests: does one kind of write again and again
// until it is killed, or a given number of times, on real files.
//   settings-loop FILE              writes Crash/Value = SettingsValue(1), (2), ... for ever
//   settings-keys FILE PREFIX N     writes Keys/PREFIX<j> = <j> for j < N; exit 3 on a refusal
//   store-loop BOOK ID              stores the pair StorePair(1), (2), ... for ever
//   store-count BOOK ID MS          for MS milliseconds adds 1 to both limits in a transaction;
//                                   prints "stores=<n> slowest_ms=<m>"; exit 3 on a database error
// The two loops print "started" after their first write. A database error is printed and ends
// the worker with exit code 3.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ado/ado.h"
#include "platform/win32/profile.h"
#include "tests/reliability/reliability_values.h"

namespace {

using Clock = std::chrono::steady_clock;

// Tells the parent once that the first write is done, so that it kills during the loop.
void Started() {
  std::printf("started\n");
  std::fflush(stdout);
}

int SettingsLoop(const char* file) {
  for (long i = 1;; ++i) {
    WritePrivateProfileStringA("Crash", "Value", kvrel::SettingsValue(i).c_str(), file);
    if (i == 1) Started();
  }
}

int SettingsKeys(const char* file, const char* prefix, long count) {
  for (long j = 0; j < count; ++j) {
    const std::string key = prefix + std::to_string(j), value = std::to_string(j);
    if (!WritePrivateProfileStringA("Keys", key.c_str(), value.c_str(), file)) {
      std::fprintf(stderr, "write of %s refused\n", key.c_str());
      return 3;
    }
  }
  return 0;
}

_ConnectionPtr Connect(const char* book) {
  _ConnectionPtr connection;
  connection.CreateInstance("ADODB.Connection");
  connection->Open(book, "", "", -1);
  return connection;
}

std::string GoodsQuery(long id) { return "SELECT * FROM Goods WHERE nID_Gd=" + std::to_string(id); }

// The two-field store as the stock-limit dialog makes it.
void StorePair(_ConnectionPtr& connection, _RecordsetPtr& set, long id, const std::string& lower,
               const std::string& upper) {
  connection->BeginTrans();
  set->Open(GoodsQuery(id).c_str(), connection, adOpenStatic, adLockOptimistic, adCmdText);
  set->PutCollect("deLowerStock_Gd", _variant_t(lower.c_str()));
  set->PutCollect("deUpperStock_Gd", _variant_t(upper.c_str()));
  set->Update();
  set->Close();
  connection->CommitTrans();
}

int StoreLoop(const char* book, long id) {
  _ConnectionPtr connection = Connect(book);
  _RecordsetPtr set;
  set.CreateInstance("ADODB.Recordset");
  for (long i = 1;; ++i) {
    const kvrel::Pair pair = kvrel::StorePairAt(i);
    StorePair(connection, set, id, pair.lower, pair.upper);
    if (i == 1) Started();
  }
}

int StoreCount(const char* book, long id, long milliseconds) {
  _ConnectionPtr connection = Connect(book);
  _RecordsetPtr set;
  set.CreateInstance("ADODB.Recordset");
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
  long stores = 0;
  Clock::duration slowest{};
  while (Clock::now() < end) {
    const Clock::time_point asked = Clock::now();
    connection->BeginTrans();
    const Clock::duration waited = Clock::now() - asked;
    if (waited > slowest) slowest = waited;
    set->Open(GoodsQuery(id).c_str(), connection, adOpenStatic, adLockOptimistic, adCmdText);
    const long lower = static_cast<long>(static_cast<double>(set->GetCollect("deLowerStock_Gd")));
    set->PutCollect("deLowerStock_Gd", _variant_t(std::to_string(lower + 1).c_str()));
    set->PutCollect("deUpperStock_Gd", _variant_t(std::to_string(lower + 1 + kvrel::kUpperOffset).c_str()));
    set->Update();
    set->Close();
    connection->CommitTrans();
    ++stores;
  }
  std::printf("stores=%ld slowest_ms=%lld\n", stores,
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "settings-loop" && argc == 3) return SettingsLoop(argv[2]);
    if (mode == "settings-keys" && argc == 5) return SettingsKeys(argv[2], argv[3], std::atol(argv[4]));
    if (mode == "store-loop" && argc == 4) return StoreLoop(argv[2], std::atol(argv[3]));
    if (mode == "store-count" && argc == 5) return StoreCount(argv[2], std::atol(argv[3]), std::atol(argv[4]));
  } catch (const _com_error& error) {
    std::fprintf(stderr, "database error 0x%08X: %s\n", static_cast<unsigned>(error.Error()),
                 static_cast<const char*>(error.Description()));
    return 3;
  }
  std::fprintf(stderr, "usage: see worker.cpp\n");
  return 2;
}
