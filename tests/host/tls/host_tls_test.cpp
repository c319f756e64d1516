// Clerks on other machines reach the server over the network: the owner writes the book and a
// clerk's host walks the tour over TLS with "SSL Mode=verify-full" against the shop's CA, and a
// server whose certificate that CA did not sign is refused before any login.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/host/paths/kvhost_process.h"
#include "tests/platform/ado_pg/pg_server.h"
#include "tests/support/temp_dir.h"

namespace hosttest {
namespace {

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Output (standard output and error) and exit code of a shell command.
std::pair<int, std::string> Shell(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return {-1, ""};
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string Quoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A cluster of the test's own, TLS on 127.0.0.1; the variables pg_cluster.sh prints for it.
class TlsCluster {
 public:
  // In a folder of its own under the temporary folder: the server's account must reach it.
  TlsCluster() {
    std::string dir = (std::filesystem::temp_directory_path() / "kvpgtls.XXXXXX").string();
    if (!mkdtemp(dir.data())) {
      ADD_FAILURE() << "cannot make a folder for the TLS cluster";
      return;
    }
    m_dir = dir;
    const auto [code, output] = Shell("bash " KV_SOURCE_DIR "/scripts/pg_cluster.sh start " + Quoted(dir) + " --tls");
    if (code != 0) {
      ADD_FAILURE() << "cannot start the TLS cluster: " << output;
      return;
    }
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("export ", 0) != 0) continue;
      std::istringstream words(line.substr(7));
      // Each assignment is NAME='value' and no value holds a quote.
      for (std::string word; std::getline(words, word, '\'');) {
        std::string value;
        std::getline(words, value, '\'');
        while (!word.empty() && (word.front() == ' ')) word.erase(0, 1);
        if (!word.empty() && word.back() == '=') m_env[word.substr(0, word.size() - 1)] = value;
      }
    }
  }
  ~TlsCluster() {
    if (!m_dir.empty()) Shell("bash " KV_SOURCE_DIR "/scripts/pg_cluster.sh stop " + Quoted(m_dir));
  }
  bool ok() const { return m_env.count("KV_PG_CONNECTION") && m_env.count("PGPASSFILE"); }
  std::string Env(const std::string& name) const { return m_env.count(name) ? m_env.at(name) : ""; }
  // The superuser's connection over the Unix socket, for fixtures.
  std::string Socket() const {
    return "Provider=PostgreSQL;Host=" + Env("PGHOST") + ";Port=" + Env("PGPORT") + ";Database=kvtest;User=kv";
  }

 private:
  std::string m_dir;
  std::map<std::string, std::string> m_env;
};

TEST(HostTls, AClerkWorksOverVerifiedTlsAndAServerTheShopsCaDidNotSignIsRefused) {
  kvtest::TempDir tmp;
  TlsCluster cluster;
  ASSERT_TRUE(cluster.ok());
  const std::string owner = cluster.Env("KV_PG_CONNECTION");
  ASSERT_TRUE(Holds(owner, "Host=127.0.0.1") && Holds(owner, "SSL Mode=verify-full")) << owner;
  setenv("PGPASSFILE", cluster.Env("PGPASSFILE").c_str(), 1);

  // The owner's step, over TLS.
  auto [written, writeOutput] = Shell(KVBOOKGEN_PATH " demo " + Quoted(owner));
  ASSERT_EQ(written, 0) << writeOutput;
  kvtest::ExecOn(cluster.Socket(), "CREATE ROLE clerk1 LOGIN PASSWORD 'clerk1-secret'");
  {
    std::ofstream pgpass(cluster.Env("PGPASSFILE"), std::ios::app);
    pgpass << "127.0.0.1:" << cluster.Env("PGPORT") << ":*:clerk1:clerk1-secret\n";
  }
  auto [granted, grantOutput] = Shell(KVBOOKGEN_PATH " grant " + Quoted(owner) + " clerk1");
  ASSERT_EQ(granted, 0) << grantOutput;

  // The clerk's host, with the password from the password file only.
  std::string clerk = owner;
  clerk.replace(clerk.find("User=kv"), 7, "User=clerk1");
  const std::string home = tmp.file("home/");
  std::filesystem::create_directories(home);
  const HostRun tour = RunHost(home, {"--server", clerk, "--screenshots", tmp.file("shots")});
  ASSERT_EQ(tour.exitCode, 0) << tour.out << tour.err;
  EXPECT_TRUE(Holds(tour.out, "tour finished: every step passed")) << tour.out;
  EXPECT_FALSE(Holds(tour.out + tour.err, "clerk1-secret"));

  // Another CA: the server's certificate does not verify, and nothing is sent.
  const std::string other = tmp.file("other-ca.crt");
  auto [made, madeOutput] = Shell("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=other -keyout " +
                                  Quoted(tmp.file("other-ca.key")) + " -out " + Quoted(other));
  ASSERT_EQ(made, 0) << madeOutput;
  std::string wrong = clerk;
  const std::string rootKey = "SSL Root Cert=";
  wrong.replace(wrong.find(rootKey) + rootKey.size(), std::string::npos, other);
  const HostRun refused = RunHost(home, {"--server", wrong, "--screenshots", tmp.file("shots2")});
  EXPECT_EQ(refused.exitCode, 2) << refused.out << refused.err;
  EXPECT_TRUE(Holds(refused.err, "certificate verify failed")) << refused.err;
  // Without TLS the server admits nobody on its network port.
  std::string plain = clerk.substr(0, clerk.find(";SSL Mode")) + ";SSL Mode=disable";
  const HostRun unencrypted = RunHost(home, {"--server", plain, "--screenshots", tmp.file("shots3")});
  EXPECT_EQ(unencrypted.exitCode, 2) << unencrypted.out << unencrypted.err;
  EXPECT_TRUE(Holds(unencrypted.err, "no encryption")) << unencrypted.err;
}

}  // namespace
}  // namespace hosttest
