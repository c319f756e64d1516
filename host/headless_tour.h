// Without a display: the host window rendered offscreen, a category added, renamed and deleted
// as a clerk would, and a screenshot after each step.
#pragma once

#include <string>

#include "host/account_book.h"

namespace host {
// Writes the screenshots into the folder `where` and reports the full path of each on standard
// output; the exit code.
int RunHeadlessTour(const std::string& bookPath, const BookFacts& facts, const std::string& where);
}
