// A PostgreSQL cluster of one test's own (scripts/pg_cluster.sh), for the tests that stop,
// continue or restart the server: the shared test server is never touched.
#pragma once

#include <string>

namespace kvtest {

class OwnCluster {
 public:
  OwnCluster();   // starts it; ok() tells whether that worked (the test fails otherwise)
  ~OwnCluster();  // continues a stopped postmaster, stops the cluster and removes its folder
  OwnCluster(const OwnCluster&) = delete;
  OwnCluster& operator=(const OwnCluster&) = delete;

  bool ok() const { return !m_connection.empty(); }
  // "Provider=PostgreSQL;...;Database=kvtest".
  const std::string& connectionString() const { return m_connection; }
  int PostmasterPid() const;
  bool Restart() const;

 private:
  std::string m_dir, m_connection;
};

// Sends SIGSTOP or SIGCONT to a process; false when that fails.
bool StopProcess(int pid);
bool ContinueProcess(int pid);

}  // namespace kvtest
