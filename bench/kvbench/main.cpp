// kvbench: the module's paths that grow with the data, against their floors and the typical Qt
// peers, on scale books; see bench/README.md and `kvbench --help`.
//
// Prints one line per group and writes every case's times (and memory) as JSON (by default
// kvbench.json beside the program, in the build folder); bench/report.py makes the table and
// the plot of it.
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/kvbench/books.h"
#include "bench/kvbench/command_line.h"
#include "bench/kvbench/decimal_check.h"
#include "bench/kvbench/groups.h"
#include "bench/kvbench/harness.h"
#include "bench/kvbench/memory.h"
#include "bench/kvbench/server_books.h"

namespace {

// The groups --only names, comma-separated; empty for every group.
std::vector<std::string> OnlyGroups(const std::string& only) {
  // "tree,pg_list_root" has its comma at 4, so the second name starts at 5; find then gives npos,
  // which min turns into the size, 17, and the loop ends with from at 18. A trailing comma adds no
  // empty name.
  std::vector<std::string> names;
  for (size_t from = 0; from < only.size();) {
    const size_t comma = std::min(only.find(',', from), only.size());
    names.push_back(only.substr(from, comma - from));
    from = comma + 1;
  }
  return names;
}

// Sizes are settled in layers: the defaults, then the quick ones, then the sizes named in the
// options, which win even on a quick run. Filtering is by name alone, so a wanted group stays at
// each of its book sizes.
std::vector<kvbench::Group> AllGroups(const kvbench::Options& options) {
  const std::vector<std::string> only = OnlyGroups(options.only);
  const auto wanted = [&](const std::string& name) {
    return only.empty() || std::find(only.begin(), only.end(), name) != only.end();
  };
  kvbench::Sizes sizes;
  if (options.quick) {  // a smoke run on tiny books
    sizes.goods = sizes.serverGoods = {2'000};
    sizes.treeCategories = sizes.walkCategories = {200, 400};
    sizes.openCategories = 400;
    sizes.listRounds = sizes.largeListRounds = 2;
    sizes.treeRounds = 2;
    sizes.walkRounds = 3;
  }
  if (!options.goods.empty()) sizes.goods = sizes.serverGoods = options.goods;
  if (!options.categories.empty()) {
    sizes.treeCategories = sizes.walkCategories = options.categories;
    // The last size given, not the largest, goes to the dialog's opening.
    sizes.openCategories = options.categories.back();
  }
  // The server groups need a server; without one they are left out, with a word when the run
  // would have had them.
  std::vector<kvbench::Group> serverGroups;
  // Server() is read here, so SetServer has to come before this call. A child run stays quiet
  // about the skipped groups.
  if (!kvbench::Server().empty()) serverGroups = kvbench::ServerListGroups(sizes);
  else if (options.childGroup.empty() &&
           (only.empty() ||
            std::any_of(only.begin(), only.end(), [](const std::string& n) { return n.starts_with("pg_"); })))
    std::fprintf(stderr, "kvbench: no server named (--server or KV_PG_CONNECTION): the pg_ list groups are skipped\n");
  std::vector<kvbench::Group> groups;
  for (auto&& part : {kvbench::ListGroups(sizes), serverGroups, kvbench::TreeGroups(sizes), kvbench::WalkGroups(sizes)})
    for (const kvbench::Group& group : part)
      if (wanted(group.name)) groups.push_back(group);
  if (options.quick)  // the memory children of one group are smoke enough
    for (kvbench::Group& group : groups)
      group.memoryCases = group.name == "list_root" ? std::vector<std::string>{"floor", "module"}
                                                    : std::vector<std::string>{};
  return groups;
}

// Quotes the text and puts a backslash before each quote or backslash in it: a"b becomes "a\"b".
std::string Json(const std::string& text) {
  std::string out = "\"";
  for (char c : text) out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
  return out + "\"";
}

void WriteJson(const std::string& path, const std::vector<kvbench::CaseResult>& results) {
  std::ofstream out(path);
  out << "{\"results\": [\n";
  for (size_t i = 0; i < results.size(); ++i) {
    const kvbench::CaseResult& r = results[i];
    out << "  {\"group\": " << Json(r.group) << ", \"rows\": " << r.rows << ", \"book_rows\": " << r.bookRows
        << ", \"case\": " << Json(r.name) << ", \"median_s\": " << r.median << ", \"peak_kib\": " << r.peakKiB
        << ", \"held_kib\": " << r.heldKiB << ", \"seconds\": [";
    for (size_t k = 0; k < r.seconds.size(); ++k) out << (k ? ", " : "") << r.seconds[k];
    // A comma follows every result but the last, as JSON allows no trailing one.
    out << "]}" << (i + 1 < results.size() ? "," : "") << "\n";
  }
  out << "]}\n";
  // A stream that failed to open stays failed through the writes, so one check after them catches
  // it.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string SelfPath() {
  char self[4096] = {};
  // readlink adds no terminating null: the zeroed array, with its last byte held back, supplies
  // it.
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) throw std::runtime_error("no /proc/self/exe");
  return self;
}

// Runs after the timed rounds and fills the memory fields of results that already exist. A case
// without a result, as when one case alone was profiled, has its memory printed but not stored.
void MeasureMemory(const kvbench::Options& options, const std::vector<kvbench::Group>& groups,
                   std::vector<kvbench::CaseResult>& results) {
  const std::string self = SelfPath();
  for (const kvbench::Group& group : groups) {
    for (const std::string& name : group.memoryCases) {
      const kvbench::Memory memory = kvbench::MeasureCase(self, options.passOn, group, name);
      for (kvbench::CaseResult& r : results) {
        // Compared with bookRows, since rows may hold the session's own count: a keyword search
        // can list fewer goods than its book has.
        if (r.group == group.name && r.bookRows == group.rows && r.name == name) {
          r.peakKiB = memory.peakKiB;
          r.heldKiB = memory.heldKiB;
        }
      }
      std::fprintf(stderr, "memory %-12s %8ld %-16s peak %8ld KiB, held %8ld KiB\n", group.name.c_str(), group.rows,
                   name.c_str(), memory.peakKiB, memory.heldKiB);
    }
  }
}

int Main(int argc, char** argv) {
  // Has to precede QApplication, which picks its platform when constructed. The final 0 keeps a
  // value already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Qt is shown the program name alone, so the options are left to ParseCommandLine. QApplication
  // keeps a reference to this count, which must therefore outlive it.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  kvbench::Options options;
  // A negative result means carry on; 0 or more is the exit code to leave with.
  if (const int exit = kvbench::ParseCommandLine(argc, argv, options); exit >= 0) return exit;
  if (!options.books.empty()) kvbench::SetBookFolder(options.books);
  if (!options.server.empty()) kvbench::SetServer(options.server);
  if (options.checkDecimals)
    return kvbench::CheckDecimalTexts(options.goods.empty() ? std::vector<int>{100'000, 1'000'000} : options.goods);
  const std::vector<kvbench::Group> groups = AllGroups(options);

  // As a child, opens the first group that matches both name and rows, measures one case and
  // returns, with no timed rounds and no JSON. Both are compared because the same name recurs at
  // several book sizes.
  if (!options.childGroup.empty()) {
    for (const kvbench::Group& group : groups) {
      if (group.name != options.childGroup || group.rows != options.childRows) continue;
      group.open([&](kvbench::Session& session) { kvbench::MeasureInChild(session, options.childCase); });
      return 0;
    }
    std::fprintf(stderr, "kvbench: no group %s of %ld rows\n", options.childGroup.c_str(), options.childRows);
    return 2;
  }

  if (groups.empty()) {
    std::fprintf(stderr, "kvbench: no group %s (see --help)\n", options.only.c_str());
    return 2;
  }
  std::vector<kvbench::CaseResult> results = kvbench::RunGroups(groups, options.seed, options.profileCase);
  if (options.memory) MeasureMemory(options, groups, results);
  // By default the JSON's path is the program's own with .json added, whatever the working
  // directory is.
  const std::string out = options.out.empty() ? SelfPath() + ".json" : options.out;
  WriteJson(out, results);
  std::fprintf(stderr, "wrote %s\n", out.c_str());
  return 0;
}

}  // namespace

// Exceptions from set-up, the cases or the writing end here with exit code 1; a group that isn't
// found gives 2 from Main.
int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kvbench: %s\n", e.what());
    return 1;
  }
}
