/*
 * Turns progress calls into one status line on standard error; Clear wipes it and forgets the
 * step, so the next call draws at once.
 */
#include "host/book/terminal_progress.h"

#include <unistd.h>

#include <cstdio>

namespace book {

TerminalProgress::TerminalProgress() : shown_(::isatty(STDERR_FILENO) == 1) {}

void TerminalProgress::Clear() {
  if (written_) std::fputs("\r\033[K", stderr);
  written_ = false;
  step_.clear();
}

void TerminalProgress::operator()(std::string_view step, long long done, long long total) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  // A new step shows at once; within a step the line changes at most every 100 ms.
  if (step == step_ && written_ && now - last_ < std::chrono::milliseconds(100)) return;
  step_ = step;
  last_ = now;
  written_ = true;
  const int length = static_cast<int>(step.size());
  if (total > 0) {
    // The carriage return goes back to the line's start, and the escape after the text erases what
    // a longer earlier line left behind.
    std::fprintf(stderr, "\r%.*s: %lld of %lld rows (%lld%%)\033[K", length, step.data(), done, total,
                 done * 100 / total);
  } else {
    std::fprintf(stderr, "\r%.*s ...\033[K", length, step.data());
  }
  std::fflush(stderr);
}

}  // namespace book
