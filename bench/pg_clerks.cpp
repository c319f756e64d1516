// Many clerks storing stock limits on one server book at once, as the stock-limit dialog stores
// them (BeginTrans, open the goods row, PutCollect both limits, Update, Close, CommitTrans), each
// clerk a process of its own in a tight loop on goods drawn at random from the whole book.
//   pg_clerks [SECONDS [CLERKS...]]      default: 30 s each for 10, 25 and 50 clerks
// The server is the one KV_PG_CONNECTION names; a database of its own with a book of
// KV_BENCH_GOODS goods (100,000) is made there and dropped at exit. For each number of clerks it
// prints stores per second, the median and 99th percentile of a store and of its wait in
// BeginTrans (the write lock), and the checks: errors, lost stores (a goods item that does not
// hold the last store that began after another had committed), mixed pairs (an upper limit that
// is not 1000 above the lower one). Exit 1 when a check fails.
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/book/pg_book.h"
#include "host/book/pg_link.h"
#include "platform/ado/ado.h"

namespace {

using Clock = std::chrono::steady_clock;

// One store as a clerk saw it; times in nanoseconds of the machine's steady clock, which all
// processes share.
struct Store {
  long long goods = 0, lower = 0;
  long long begun = 0, locked = 0, committed = 0;
};

long long Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The database `name` of the server the connection string names (a later key wins).
std::string OnDatabase(const std::string& server, const std::string& name) { return server + ";Database=" + name; }

// The clerk's loop until `end`; its stores go to `file`, its errors to standard error.
int Clerk(const std::string& book, int clerk, int goodsCount, long long start, long long end, const std::string& file) {
  std::vector<Store> stores;
  int errors = 0;
  try {
    _ConnectionPtr connection;
    connection.CreateInstance("ADODB.Connection");
    connection->Open(book.c_str(), "", "", -1);
    _RecordsetPtr set;
    set.CreateInstance("ADODB.Recordset");
    std::mt19937 random(static_cast<unsigned>(clerk) * 7919u + 1);
    std::uniform_int_distribution<int> pick(1, goodsCount);
    while (Now() < start) usleep(1000);
    for (long long round = 1; Now() < end; ++round) {
      Store s;
      s.goods = pick(random);
      s.lower = clerk * 10'000'000LL + round;
      const std::string sql = "SELECT * FROM Goods WHERE nID_Gd=" + std::to_string(s.goods);
      try {
        s.begun = Now();
        connection->BeginTrans();
        s.locked = Now();
        set->Open(sql.c_str(), connection.GetInterfacePtr(), adOpenStatic, adLockOptimistic, adCmdText);
        set->PutCollect("deLowerStock_Gd", std::to_string(s.lower).c_str());
        set->PutCollect("deUpperStock_Gd", std::to_string(s.lower + 1000).c_str());
        set->Update();
        set->Close();
        connection->CommitTrans();
        s.committed = Now();
        stores.push_back(s);
      } catch (const _com_error& e) {
        ++errors;
        std::fprintf(stderr, "clerk %d: 0x%08X %s\n", clerk, static_cast<unsigned>(e.Error()),
                     e.Description().Utf8().c_str());
        try {
          if (set->GetState() == adStateOpen) set->Close();
          connection->RollbackTrans();
        } catch (const _com_error&) {
        }
      }
    }
  } catch (const _com_error& e) {
    std::fprintf(stderr, "clerk %d: cannot connect: %s\n", clerk, e.Description().Utf8().c_str());
    return 2;
  }
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(stores.data()), static_cast<std::streamsize>(stores.size() * sizeof(Store)));
  return errors ? 3 : 0;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// The book's limits of every goods item stored, as whole numbers.
std::map<long long, std::pair<long long, long long>> BookLimits(const std::string& server, const std::string& name) {
  book::Server book(OnDatabase(server, name));
  const book::Server::Result r = book.Exec(
      "SELECT \"nID_Gd\", trunc(\"deLowerStock_Gd\")::bigint, trunc(\"deUpperStock_Gd\")::bigint"
      " FROM \"Goods\" WHERE \"deLowerStock_Gd\" IS NOT NULL");
  std::map<long long, std::pair<long long, long long>> limits;
  for (int i = 0; i < PQntuples(r.get()); ++i)
    limits[std::atoll(PQgetvalue(r.get(), i, 0))] = {std::atoll(PQgetvalue(r.get(), i, 1)),
                                                     std::atoll(PQgetvalue(r.get(), i, 2))};
  return limits;
}

// Runs `clerks` clerks for `seconds`, prints the figures; false when a check fails.
bool Round(const std::string& server, const std::string& name, const std::string& book, int goodsCount, int clerks,
           int seconds, const std::string& folder) {
  const long long start = Now() + 2'000'000'000LL, end = start + seconds * 1'000'000'000LL;
  std::vector<pid_t> children;
  for (int c = 0; c < clerks; ++c) {
    const pid_t pid = fork();
    if (pid == 0) _exit(Clerk(book, c + 1, goodsCount, start, end, folder + "/clerk" + std::to_string(c)));
    children.push_back(pid);
  }
  int failedClerks = 0;
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failedClerks;
  }
  std::vector<Store> all;
  for (int c = 0; c < clerks; ++c) {
    std::ifstream in(folder + "/clerk" + std::to_string(c), std::ios::binary);
    Store s;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) all.push_back(s);
  }
  std::vector<double> store, wait, held;
  std::map<long long, std::vector<const Store*>> byGoods;
  for (const Store& s : all) {
    store.push_back(static_cast<double>(s.committed - s.begun) / 1e6);
    wait.push_back(static_cast<double>(s.locked - s.begun) / 1e6);
    held.push_back(static_cast<double>(s.committed - s.locked) / 1e6);
    byGoods[s.goods].push_back(&s);
  }
  const auto limits = BookLimits(server, name);
  long lost = 0, mixed = 0;
  for (const auto& [goods, stores] : byGoods) {
    const auto it = limits.find(goods);
    const Store* last = nullptr;
    if (it != limits.end())
      for (const Store* s : stores)
        if (s->lower == it->second.first) last = s;
    if (!last) {
      lost += static_cast<long>(stores.size());
      continue;
    }
    if (it->second.second - it->second.first != 1000) ++mixed;
    for (const Store* s : stores)
      if (s != last && s->begun > last->committed) ++lost;  // began after the one the book holds was committed
  }
  std::printf(
      "%d clerks, %d s: %zu stores, %.0f stores/s; store median %.1f ms, p99 %.1f ms; wait for the lock "
      "median %.1f ms, p99 %.1f ms (%.1f %% of the time); held median %.2f ms, p99 %.1f ms; %d clerks with errors, %ld "
      "lost, %ld mixed pairs\n",
      clerks, seconds, all.size(), static_cast<double>(all.size()) / seconds, Percentile(store, 0.5),
      Percentile(store, 0.99), Percentile(wait, 0.5), Percentile(wait, 0.99),
      [&] {
        double w = 0, t = 0;
        for (std::size_t i = 0; i < store.size(); ++i) w += wait[i], t += store[i];
        return t > 0 ? 100 * w / t : 0;
      }(),
      Percentile(held, 0.5), Percentile(held, 0.99), failedClerks, lost, mixed);
  std::fflush(stdout);
  return failedClerks == 0 && lost == 0 && mixed == 0 && !all.empty();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    std::vector<int> counts;
    for (int i = 2; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {10, 25, 50};
    const char* server = std::getenv("KV_PG_CONNECTION");
    if (!server || seconds <= 0) {
      std::fprintf(stderr, "usage: KV_PG_CONNECTION=... pg_clerks [SECONDS [CLERKS...]]\n");
      return 2;
    }
    const int goods = std::getenv("KV_BENCH_GOODS") ? std::atoi(std::getenv("KV_BENCH_GOODS")) : 100'000;
    const std::string name = "kvclerks_" + std::to_string(::getpid());
    char folder[] = "/tmp/kvclerks.XXXXXX";
    if (!mkdtemp(folder)) throw std::runtime_error("cannot make a temporary folder");
    book::Server admin(OnDatabase(server, "postgres"));
    admin.Exec("CREATE DATABASE " + name + " TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C'");
    bool ok = true;
    try {
      std::string error;
      const std::string book = OnDatabase(server, name);
      if (!book::CreateScaleServerBook(book, 1000, goods, nullptr, &error)) throw std::runtime_error(error);
      for (int clerks : counts) ok = Round(server, name, book, goods, clerks, seconds, folder) && ok;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "pg_clerks: %s\n", e.what());
      ok = false;
    }
    admin.Exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    std::filesystem::remove_all(folder);
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pg_clerks: %s\n", e.what());
    return 1;
  }
}
