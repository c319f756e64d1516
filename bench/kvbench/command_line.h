// kvbench's command line, read with QCommandLineParser.
#pragma once

#include <string>
#include <vector>

namespace kvbench {

struct Options {
  std::string books;   // the book folder (empty: $KV_BENCH_BOOKS, else /tmp/kvbench-books)
  std::string out;     // the JSON file (empty: kvbench.json beside the program)
  std::string server;  // the server of the pg_ groups (empty: $KV_PG_CONNECTION, else none)
  std::string only;
  std::string profileCase;  // --profile CASE: that case alone, for a profiler
  bool memory = true;
  bool quick = false;
  bool checkDecimals = false;
  unsigned seed = 1;
  std::vector<int> goods, categories;  // sizes other than the standard ones
  std::vector<std::string> passOn;     // the options a memory child gets as well
  // --memory-child GROUP,ROWS,CASE: be the child that measures one case.
  std::string childGroup, childCase;
  long childRows = 0;
};

// Reads argv into `options`. Returns -1 to go on, else the exit code (0 after --help or
// --version, 2 after a message on a bad command line).
int ParseCommandLine(int argc, char** argv, Options& options);

}  // namespace kvbench
