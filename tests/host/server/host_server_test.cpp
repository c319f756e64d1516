// The demo host run with --server on a fresh database of the test server: it writes the demo
// book there, walks the whole headless tour on it and stores what the tour stores; a second run
// opens that book. A server it cannot use ends with a message and a non-zero exit, and leaves
// the database as it was.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/host/paths/kvhost_process.h"
#include "tests/platform/ado_pg/own_cluster.h"
#include "tests/platform/ado_pg/pg_server.h"
#include "tests/support/temp_dir.h"

namespace hosttest {
namespace {

class HostServer : public ::testing::Test {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG_SERVER();
    std::filesystem::create_directories(home);
  }
  HostRun Run(const std::string& connectionString, const std::string& shots = "shots") {
    return RunHost(home, {"--server", connectionString, "--screenshots", tmp.file(shots)});
  }
  kvtest::TempDir tmp;
  const std::string home = tmp.file("home/");
};

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct ToolRun {
  int exitCode = -1;
  std::string output;  // standard output and error together
};

// kvbookgen with `args`, each passed as one word.
ToolRun Kvbookgen(const std::vector<std::string>& args) {
  std::string command = KVBOOKGEN_PATH;
  for (const std::string& a : args) {
    command += " '";
    for (char c : a) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += "'";
  }
  ToolRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST_F(HostServer, WritesTheDemoBookIntoAnEmptyDatabaseAndWalksTheTour) {
  kvtest::ServerDatabase db;
  ASSERT_TRUE(db.ok());
  const HostRun first = Run(db.connectionString());
  ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
  EXPECT_TRUE(Holds(first.out, "created:       " + db.connectionString() + "\n")) << first.out;
  EXPECT_TRUE(Holds(first.out, "categories:    56\n")) << first.out;
  EXPECT_TRUE(Holds(first.out, "tour finished: every step passed")) << first.out;
  // The limits the tour stored, read back through the host and straight from the server.
  EXPECT_TRUE(Holds(first.out, "lower 5.00, upper 1250.50\n")) << first.out;
  EXPECT_EQ(db.Query("SELECT count(*) FROM \"Goods\" WHERE \"deLowerStock_Gd\" = 5 AND \"deUpperStock_Gd\" = 1250.5"),
            "1");
  EXPECT_TRUE(std::filesystem::is_regular_file(tmp.file("shots/13-right-and-identifier.png")));

  // The second run opens the book the first one wrote, with the category the tour added and
  // deleted gone again.
  const HostRun second = Run(db.connectionString(), "shots2");
  ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
  EXPECT_FALSE(Holds(second.out, "created:")) << second.out;
  EXPECT_TRUE(Holds(second.out, "categories:    56\n")) << second.out;
  EXPECT_TRUE(Holds(second.out, "tour finished: every step passed")) << second.out;
}

// Hosts of a shop started together on an empty database: one writes the demo book, the others
// find their own writing refused by the server and open that book.
TEST_F(HostServer, HostsStartedTogetherOnAnEmptyDatabaseShareOneBook) {
  kvtest::ServerDatabase db;
  ASSERT_TRUE(db.ok());
  constexpr int kHosts = 4;
  std::vector<HostRun> runs(kHosts);
  std::vector<std::thread> threads;
  for (int i = 0; i < kHosts; ++i) {
    const std::string own = tmp.file("clerk" + std::to_string(i) + "/");
    std::filesystem::create_directories(own);
    threads.emplace_back([&runs, i, own, connection = db.connectionString(), shots = tmp.file("s" + std::to_string(i))] {
      runs[i] = RunHost(own, {"--server", connection, "--screenshots", shots});
    });
  }
  for (std::thread& t : threads) t.join();
  // Each opened the book. Their tours work on the same categories at once and may see each
  // other's steps, so only the opening is looked at here.
  int created = 0;
  for (const HostRun& run : runs) {
    EXPECT_NE(run.exitCode, 2) << run.out << run.err;
    EXPECT_FALSE(Holds(run.err, "cannot create the demo book")) << run.err;
    EXPECT_TRUE(Holds(run.out, "data version:  201001\n")) << run.out;
    created += Holds(run.out, "created:") ? 1 : 0;
  }
  EXPECT_EQ(created, 1);
  EXPECT_EQ(db.Query("SELECT count(*) FROM \"System\" WHERE \"sKey_Sys\" = 'DataName'"), "1");
}

// A server restarted while a host walks its tour ends the host's session; the host opens it
// again and goes on. Here the restart comes while the host waits for a table that the test holds
// locked, late in the tour, after its stores.
TEST_F(HostServer, ATourGoesOnThroughARestartOfTheServer) {
  kvtest::OwnCluster cluster;
  ASSERT_TRUE(cluster.ok());
  const HostRun first = Run(cluster.connectionString());
  ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
  std::optional<kvtest::HeldConnection> holder(std::in_place, cluster.connectionString());
  holder->Exec("BEGIN");
  holder->Exec("LOCK TABLE \"Purview\" IN ACCESS EXCLUSIVE MODE");
  HostRun second;
  std::thread host([&] { second = Run(cluster.connectionString(), "shots2"); });
  kvtest::HeldConnection watcher(cluster.connectionString());
  bool waiting = false;
  for (int i = 0; i < 400 && !waiting; ++i) {
    waiting =
        watcher.Query("SELECT count(*) FROM pg_locks WHERE NOT granted AND relation = '\"Purview\"'::regclass") != "0";
    if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(waiting) << "the host never reached the operator right";
  EXPECT_TRUE(cluster.Restart());
  host.join();
  ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
  EXPECT_TRUE(Holds(second.out, "tour finished: every step passed")) << second.out;
  // Nothing lost, nothing done twice: the category added and deleted again, the limits stored.
  kvtest::HeldConnection after(cluster.connectionString());
  EXPECT_EQ(after.Query("SELECT count(*) FROM \"Sort\""), "56");
  EXPECT_TRUE(Holds(second.out, "lower 5.00, upper 1250.50\n")) << second.out;
}

TEST_F(HostServer, RefusesServersItCannotUse) {
  kvtest::ServerDatabase db;
  ASSERT_TRUE(db.ok());
  db.Exec("CREATE TABLE notes (line text)");  // a database that holds something else than a book
  std::string missing = db.connectionString();
  missing.replace(missing.find("Database=" + db.name()), 9 + db.name().size(), "Database=" + db.name() + "_missing");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  } cases[] = {
      {"a database that does not exist", {"--server", missing}, 2, "kvhost: cannot open the server book: "},
      {"a password in the string", {"--server", db.connectionString() + ";Password=x"}, 2, "PGPASSWORD"},
      {"a string that names no server", {"--server", tmp.file("book.db")}, 2, "--server needs a connection string"},
      {"both a file and a server", {"--book", tmp.file("book.db"), "--server", db.connectionString()}, 2,
       "--book and --server name two books"},
      {"a database that holds no book", {"--server", db.connectionString()}, 1, "\"System\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HostRun run = RunHost(home, c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
    EXPECT_TRUE(Holds(run.err, c.message)) << run.err;
  }
  EXPECT_EQ(db.Query("SELECT string_agg(table_name, ',') FROM information_schema.tables WHERE table_schema = 'public'"),
            "notes");
  EXPECT_FALSE(std::filesystem::exists(tmp.file("book.db")));
}

// A shop's set-up: the owner writes the book and grants a clerk's role; the clerk's host walks
// the whole tour on it, its stores included, and the clerk can create no table. On a database
// without a book, the clerk's host and kvbookgen say who can make one, and make nothing.
TEST_F(HostServer, AClerksRoleWorksOnTheOwnersBookAndCreatesNoTables) {
  kvtest::ServerRole clerk;
  kvtest::ServerDatabase db, empty;
  ASSERT_TRUE(db.ok() && empty.ok() && !clerk.name().empty());
  const std::string clerkBook = clerk.connectionString(db);

  const HostRun refused = Run(clerk.connectionString(empty));
  EXPECT_EQ(refused.exitCode, 2) << refused.out << refused.err;
  EXPECT_TRUE(Holds(refused.err, "ask the owner to create the book")) << refused.err;
  const ToolRun clerkWrites = Kvbookgen({"demo", clerk.connectionString(empty)});
  EXPECT_EQ(clerkWrites.exitCode, 1);
  EXPECT_TRUE(Holds(clerkWrites.output, "may not create tables in this database")) << clerkWrites.output;
  EXPECT_FALSE(Holds(clerkWrites.output, "COLLATION")) << "no schema text in the message: " << clerkWrites.output;
  EXPECT_EQ(empty.Query("SELECT count(*) FROM pg_class WHERE relnamespace = 'public'::regnamespace"), "0");

  const ToolRun written = Kvbookgen({"demo", db.connectionString()});
  ASSERT_EQ(written.exitCode, 0) << written.output;
  // A role's name is one identifier, whatever it holds.
  const ToolRun odd = Kvbookgen({"grant", db.connectionString(), "x\" CASCADE; DROP TABLE \"Goods\"; --"});
  EXPECT_EQ(odd.exitCode, 1);
  EXPECT_TRUE(Holds(odd.output, "does not exist")) << odd.output;
  EXPECT_EQ(db.Query("SELECT count(*) FROM pg_class WHERE relname = 'Goods'"), "1");
  const ToolRun granted = Kvbookgen({"grant", db.connectionString(), clerk.name()});
  ASSERT_EQ(granted.exitCode, 0) << granted.output;

  const std::string grants =
      "SELECT string_agg(table_name || ':' || privilege_type, ',' ORDER BY table_name, privilege_type)"
      " FROM information_schema.role_table_grants WHERE grantee = '" +
      clerk.name() + "'";
  EXPECT_EQ(db.Query(grants),
            "Goods:DELETE,Goods:INSERT,Goods:SELECT,Goods:UPDATE,Purview:DELETE,Purview:INSERT,Purview:SELECT,"
            "Purview:UPDATE,Sort:DELETE,Sort:INSERT,Sort:SELECT,Sort:UPDATE,System:DELETE,System:INSERT,"
            "System:SELECT,System:UPDATE");
  // The book's keys have no sequences (new ids come from its insert trigger): nothing else is granted.
  EXPECT_EQ(db.Query("SELECT string_agg(c.relname || ':' || p.privilege_type, ',' ORDER BY c.relname) FROM pg_class c,"
                     " aclexplode(c.relacl) p WHERE c.relkind = 'S' AND p.grantee = '" +
                     clerk.name() + "'::regrole"),
            "<null>");

  const HostRun tour = Run(clerkBook);
  ASSERT_EQ(tour.exitCode, 0) << tour.out << tour.err;
  EXPECT_TRUE(Holds(tour.out, "tour finished: every step passed")) << tour.out;
  EXPECT_EQ(db.Query("SELECT count(*) FROM \"Goods\" WHERE \"deLowerStock_Gd\" = 5 AND \"deUpperStock_Gd\" = 1250.5"),
            "1");
  for (const char* sql :
       {"CREATE TABLE notes (line text)", "ALTER TABLE \"Goods\" ADD COLUMN x int", "DROP TABLE \"Goods\""}) {
    SCOPED_TRACE(sql);
    try {
      kvtest::ExecOn(clerkBook, sql);
      ADD_FAILURE() << "the clerk's role changed the schema";
    } catch (const std::runtime_error& e) {
      EXPECT_TRUE(Holds(e.what(), "permission denied") || Holds(e.what(), "must be owner")) << e.what();
    }
  }
}

}  // namespace
}  // namespace hosttest
