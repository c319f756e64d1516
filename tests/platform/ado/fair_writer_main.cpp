// One writer of the queue tests: stores into one goods row of a book in a loop, as the
// stock-limit dialog stores (BeginTrans, open, PutCollect, Update, Close, CommitTrans), for the
// given time and at least once. Each store adds 1 to the row's lower limit, so the value it
// reads is its place in the order of all stores. Reports on standard output
// "stores=<n> errors=<n> slowest_wait_us=<n>", then one line per store
// "turn <place> <tickets drawn before BeginTrans> <tickets drawn inside the transaction>".
//   ado_fair_writer <book> <seconds> <busy timeout ms>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ado/ado.h"
#include "tests/platform/ado/queue_file.h"

namespace {

struct Turn {
  long place;
  std::int64_t drawnBefore, drawnInside;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: ado_fair_writer <book> <seconds> <busy timeout ms>\n");
    return 2;
  }
  using Clock = std::chrono::steady_clock;
  const std::string book = argv[1];
  const auto end = Clock::now() + std::chrono::duration<double>(std::atof(argv[2]));
  long stores = 0, errors = 0;
  long long slowestUs = 0;
  std::vector<Turn> turns;
  try {
    _ConnectionPtr connection;
    connection.CreateInstance("ADODB.Connection");
    connection->Open(book.c_str());
    connection->SetBusyTimeout(std::atoi(argv[3]));
    _RecordsetPtr goods;
    goods.CreateInstance("ADODB.Recordset");
    do {
      const std::int64_t drawnBefore = adotest::TicketsDrawn(book);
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
      const std::int64_t drawnInside = adotest::TicketsDrawn(book);
      goods->Open("SELECT * FROM Goods WHERE nID_Gd=1", connection, adOpenStatic, adLockOptimistic, adCmdText);
      const long place = static_cast<long>(goods->GetCollect("deLowerStock_Gd"));
      goods->PutCollect("deLowerStock_Gd", std::to_string(place + 1).c_str());
      goods->Update();
      goods->Close();
      connection->CommitTrans();
      turns.push_back({place, drawnBefore, drawnInside});
      ++stores;
    } while (Clock::now() < end);
  } catch (const _com_error& e) {
    std::fprintf(stderr, "ado_fair_writer: %s\n", e.Description().Utf8().c_str());
    return 1;
  }
  std::printf("stores=%ld errors=%ld slowest_wait_us=%lld\n", stores, errors, slowestUs);
  for (const Turn& t : turns)
    std::printf("turn %ld %lld %lld\n", t.place, static_cast<long long>(t.drawnBefore),
                static_cast<long long>(t.drawnInside));
  return 0;
}
