// Progress of kvbookgen on a terminal: one line on standard error, rewritten in place at most
// ten times a second and cleared at the end. Silent when standard error is no terminal, so
// that logs and tests see only the program's own output.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace book {

class TerminalProgress {
 public:
  TerminalProgress();
  ~TerminalProgress() { Clear(); }
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  // A book::Progress; shows "<step>: <done> of <total> rows (<n>%)", or "<step> ..." for a step
  // that is not counted.
  void operator()(std::string_view step, long long done, long long total);
  // Clears the line, so that what the program prints next starts on a clean one.
  void Clear();

 private:
  bool shown_;
  bool written_ = false;
  std::string step_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace book
