// kvbench: the module's paths that grow with the data, against their floors and the typical Qt
// peers, on scale books; see bench/README.md.
//
//   kvbench [--books DIR] [--out FILE] [--only GROUP] [--no-memory] [--quick] [--seed N]
//           [--goods N,N...] [--categories N,N...]
//   kvbench --check-decimals [--goods N,N...]   decimal texts against the reference, over the books
//
// Prints one line per group and writes every case's times (and memory) as JSON to FILE
// (default kvbench.json); bench/report.py makes the table and the plot of it.
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/kvbench/books.h"
#include "bench/kvbench/decimal_check.h"
#include "bench/kvbench/groups.h"
#include "bench/kvbench/harness.h"
#include "bench/kvbench/memory.h"

namespace {

// A run is one of three kinds: the decimal check, a memory child (childGroup set) or the benchmark
// itself. Main tests for them in that order.
struct Options {
  std::string out = "kvbench.json";
  std::string only;
  std::string profileCase;  // --profile CASE: that case alone, for a profiler
  bool memory = true;
  bool quick = false;
  unsigned seed = 1;
  std::vector<int> goods, categories;  // sizes other than the standard ones
  std::vector<std::string> passOn;  // the options a memory child gets as well
  // --memory GROUP ROWS CASE: be the child that measures one case.
  std::string childGroup, childCase;
  bool checkDecimals = false;
  long childRows = 0;
};

// Returns false for an unknown option, which Main turns into exit code 2. A missing value or a
// number that cannot be read throws instead and ends in exit code 1.
bool Parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves `i` on to the value, so the loop does not take it for an option next.
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : throw std::runtime_error(arg + " needs a value"); };
    if (arg == "--books") {
      const std::string folder = value();
      kvbench::SetBookFolder(folder);
      options.passOn.insert(options.passOn.end(), {arg, folder});
    } else if (arg == "--out") {
      options.out = value();
    } else if (arg == "--only") {
      options.only = value();
    } else if (arg == "--profile") {
      options.profileCase = value();
      // RunGroups then gives results for this one case only, so memory figures of the others would
      // have no result to go into.
      options.memory = false;
    } else if (arg == "--check-decimals") {
      options.checkDecimals = true;
    } else if (arg == "--no-memory") {
      options.memory = false;
    } else if (arg == "--quick") {
      options.quick = true;
      // The child builds its groups anew and looks its own up by name and row count, so whatever
      // changes the sizes must reach it too.
      options.passOn.push_back(arg);
    } else if (arg == "--goods" || arg == "--categories") {
      const std::string list = value();
      auto& sizes = arg == "--goods" ? options.goods : options.categories;
      for (size_t at = 0; at < list.size();) {
        // For "1000,20000" the comma is at 4, giving 1000, and `at` becomes 5. The next find meets
        // no comma and is cut to the length 10, giving 20000; `at` is then 11 and the loop ends. A
        // repeated option adds to the list.
        const size_t comma = std::min(list.find(',', at), list.size());
        sizes.push_back(std::stoi(list.substr(at, comma - at)));
        at = comma + 1;
      }
      options.passOn.insert(options.passOn.end(), {arg, list});
    } else if (arg == "--seed") {
      options.seed = static_cast<unsigned>(std::stoul(value()));
    } else if (arg == "--memory") {
      // Three values, in the order in which MeasureCase writes them.
      options.childGroup = value();
      options.childRows = std::stol(value());
      options.childCase = value();
    } else {
      std::fprintf(stderr, "usage: kvbench [--books DIR] [--out FILE] [--only GROUP] [--no-memory] [--quick] [--seed N]\n"
                   "               [--goods N,N...] [--categories N,N...]\n");
      return false;
    }
  }
  return true;
}

// Parent and child both come through here; the same options have to give the same groups, or the
// child does not find the one it was asked for.
std::vector<kvbench::Group> AllGroups(const Options& options) {
  kvbench::Sizes sizes;
  if (options.quick) {  // a smoke run on tiny books
    sizes.goods = {2'000};
    sizes.categories = {200, 400};
    sizes.listRounds = sizes.largeListRounds = 2;
    sizes.treeRounds = 2;
    sizes.walkRounds = 3;
  }
  // Sizes named on the command line win over those of the quick run, whatever the order of the
  // options.
  if (!options.goods.empty()) sizes.goods = options.goods;
  if (!options.categories.empty()) sizes.categories = options.categories;
  std::vector<kvbench::Group> groups;
  for (auto&& part : {kvbench::ListGroups(sizes), kvbench::TreeGroups(sizes), kvbench::WalkGroups(sizes)})
    for (const kvbench::Group& group : part)
      if (options.only.empty() || group.name == options.only) groups.push_back(group);
  if (options.quick)  // the memory children of one group are smoke enough
    for (kvbench::Group& group : groups)
      group.memoryCases = group.name == "list_root" ? std::vector<std::string>{"floor", "module"}
                                                    : std::vector<std::string>{};
  return groups;
}

// Escapes the quote and the backslash only; other characters go out as they are, so names must
// hold no control characters.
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
    out << "]}" << (i + 1 < results.size() ? "," : "") << "\n";
  }
  out << "]}\n";
  // A stream that has failed stays failed, so this one test also covers a file that could not be
  // opened.
  if (!out) throw std::runtime_error("cannot write " + path);
}

int Main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) return 2;
  // The 0 keeps a platform already set in the environment. This has to come before the
  // QApplication, which picks its platform plugin when constructed.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Qt is shown the program name alone, so it does not act on the benchmark's options.
  // QApplication keeps a reference to this count, which therefore has to live as long as `app`.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  if (options.checkDecimals)
    return kvbench::CheckDecimalTexts(options.goods.empty() ? std::vector<int>{100'000, 1'000'000} : options.goods);
  const std::vector<kvbench::Group> groups = AllGroups(options);

  if (!options.childGroup.empty()) {
    for (const kvbench::Group& group : groups) {
      // Compares with the group's nominal rows, the number MeasureCase passes, and not with the
      // rows a session reports as handled.
      if (group.name != options.childGroup || group.rows != options.childRows) continue;
      group.open([&](kvbench::Session& session) { kvbench::MeasureInChild(session, options.childCase); });
      return 0;
    }
    std::fprintf(stderr, "no group %s of %ld rows\n", options.childGroup.c_str(), options.childRows);
    return 2;
  }

  std::vector<kvbench::CaseResult> results = kvbench::RunGroups(groups, options.seed, options.profileCase);
  if (options.memory) {
    char self[4096] = {};
    // readlink writes no terminating zero; the zeroed buffer and the byte held back supply it.
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) throw std::runtime_error("no /proc/self/exe");
    for (const kvbench::Group& group : groups) {
      for (const std::string& name : group.memoryCases) {
        const kvbench::Memory memory = kvbench::MeasureCase(self, options.passOn, group, name);
        for (kvbench::CaseResult& r : results) {
          // Matched on bookRows because `rows` may have been replaced by the count the session
          // handled, which can differ from group.rows.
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
  WriteJson(options.out, results);
  std::fprintf(stderr, "wrote %s\n", options.out.c_str());
  return 0;
}

}  // namespace

// In a memory child an exception thus becomes a non-zero exit code, by which MeasureCase knows to
// drop the figures.
int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kvbench: %s\n", e.what());
    return 1;
  }
}
