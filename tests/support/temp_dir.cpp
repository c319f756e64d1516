#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace kvtest {
namespace {

// The folders still made, with the process that made each. A death test's child runs its test
// again and ends by exit() while the test's folders are still there, so the folders of the
// ending process go at exit; a forked child leaves its parent's folders alone.
struct LiveFolders {
  std::mutex mutex;
  std::map<std::string, pid_t> owners;
};

LiveFolders& Live() {
  static LiveFolders* const live = [] {
    auto* folders = new LiveFolders;  // never destroyed: folders may go after the statics
    std::atexit([] {
      LiveFolders& all = Live();
      std::lock_guard<std::mutex> hold(all.mutex);
      for (const auto& [path, owner] : all.owners) {
        std::error_code ignored;
        if (owner == ::getpid()) std::filesystem::remove_all(path, ignored);
      }
    });
    return folders;
  }();
  return *live;
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kvtest-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_path = pattern + "/";
  LiveFolders& live = Live();
  std::lock_guard<std::mutex> hold(live.mutex);
  live.owners.emplace(m_path, ::getpid());
}

TempDir::~TempDir() {
  {
    LiveFolders& live = Live();
    std::lock_guard<std::mutex> hold(live.mutex);
    live.owners.erase(m_path);
  }
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

}  // namespace kvtest
