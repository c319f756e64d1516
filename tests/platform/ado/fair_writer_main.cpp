// One writer of the fair-writers test: stores into one goods row of a book in a tight loop, as the
// stock-limit dialog stores (BeginTrans, open, PutCollect, Update, Close, CommitTrans), for the
// given time, and reports on standard output: "stores=<n> errors=<n> slowest_wait_us=<n>".
//   ado_fair_writer <book> <seconds> <busy timeout ms>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ado/ado.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: ado_fair_writer <book> <seconds> <busy timeout ms>\n");
    return 2;
  }
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::duration<double>(std::atof(argv[2]));
  long stores = 0, errors = 0;
  long long slowestUs = 0;
  try {
    _ConnectionPtr connection;
    connection.CreateInstance("ADODB.Connection");
    connection->Open(argv[1]);
    connection->SetBusyTimeout(std::atoi(argv[3]));
    _RecordsetPtr goods;
    goods.CreateInstance("ADODB.Recordset");
    while (Clock::now() < end) {
      const auto asked = Clock::now();
      try {
        connection->BeginTrans();
      } catch (const _com_error&) {
        ++errors;
        continue;
      }
      const long long waitedUs =
          std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - asked).count();
      if (waitedUs > slowestUs) slowestUs = waitedUs;
      goods->Open("SELECT * FROM Goods WHERE nID_Gd=1", connection, adOpenStatic, adLockOptimistic, adCmdText);
      goods->PutCollect("deLowerStock_Gd", std::to_string(stores % 1000).c_str());
      goods->Update();
      goods->Close();
      connection->CommitTrans();
      ++stores;
    }
  } catch (const _com_error& e) {
    std::fprintf(stderr, "ado_fair_writer: %s\n", e.Description().Utf8().c_str());
    return 1;
  }
  std::printf("stores=%ld errors=%ld slowest_wait_us=%lld\n", stores, errors, slowestUs);
  return 0;
}
