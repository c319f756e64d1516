/*
 * Gives a test a PostgreSQL cluster in its own temporary folder, run through a shell script. The
 * constructor records the folder before starting the cluster, so the destructor runs the stop
 * command even after a failed start. StopProcess and ContinueProcess freeze and resume a process
 * by its pid.
 */
#include "tests/platform/ado_pg/own_cluster.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <fstream>

namespace kvtest {
namespace {

const std::string kScript = KV_SOURCE_DIR "/scripts/pg_cluster.sh";

// Runs a command of the script; false when it fails. `out` gets what it printed.
bool Script(const std::string& command, const std::string& dir, std::string* out = nullptr) {
  FILE* pipe = ::popen(("bash '" + kScript + "' " + command + " '" + dir + "'").c_str(), "r");
  if (!pipe) return false;
  std::array<char, 512> buffer;
  std::string text;
  while (std::fgets(buffer.data(), buffer.size(), pipe)) text += buffer.data();
  const int status = ::pclose(pipe);
  if (out) *out = text;
  return status == 0;
}

}  // namespace

OwnCluster::OwnCluster() {
  char dir[] = "/tmp/kvpgown.XXXXXX";
  if (!::mkdtemp(dir)) {
    ADD_FAILURE() << "cannot make a folder for a cluster";
    return;
  }
  m_dir = dir;
  std::string out;
  if (!Script("start", m_dir, &out)) {
    ADD_FAILURE() << "cannot start a cluster in " << m_dir << ": " << out;
    return;
  }
  const std::string key = "KV_PG_CONNECTION='";
  const size_t at = out.find(key);
  if (at == std::string::npos) {
    ADD_FAILURE() << "the cluster script printed no connection string: " << out;
    return;
  }
  // With the key at 0, the value starts at 18; a closing quote at 30 gives 30 - 0 - 18 = 12
  // characters.
  m_connection = out.substr(at + key.size(), out.find('\'', at + key.size()) - at - key.size());
}

OwnCluster::~OwnCluster() {
  if (m_dir.empty()) return;
  // A process frozen by SIGSTOP cannot handle a shutdown request until it is continued.
  if (const int pid = PostmasterPid(); pid > 0) ContinueProcess(pid);
  Script("stop", m_dir);
}

int OwnCluster::PostmasterPid() const {
  std::ifstream file(m_dir + "/data/postmaster.pid");
  int pid = 0;
  // A missing file leaves 0, which callers treat as no process.
  file >> pid;
  return pid;
}

bool OwnCluster::Restart() const { return Script("restart", m_dir); }

// kill with pid 0 would signal the caller's whole process group.
bool StopProcess(int pid) { return pid > 0 && ::kill(pid, SIGSTOP) == 0; }
bool ContinueProcess(int pid) { return pid > 0 && ::kill(pid, SIGCONT) == 0; }

}  // namespace kvtest
