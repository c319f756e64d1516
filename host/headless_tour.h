// Without a display: the host window rendered offscreen and the road of one typical use walked
// unattended as a clerk would: categories added, renamed and deleted in both trees; goods
// picked in the selection dialog (category, title click, search, move in, OK); stock limits
// set for one of them (a refused input with its balloon tip, then a stored one); an operator
// right checked and a new identifier made. A screenshot after each step, and a log.
#pragma once

#include <string>

#include "host/account_book.h"

namespace host {
// Writes the screenshots and "tour.log" into the folder `where`, reports each step and the full
// path of each screenshot on standard output; 0 when every step did what it should, else 1 after
// a message naming the step.
int RunHeadlessTour(const std::string& bookPath, const BookFacts& facts, const std::string& where);
}
