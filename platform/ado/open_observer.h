// A look at every _Recordset::Open of the process, for tests and benchmarks: which SQL text each
// caller opens and with which cursor, lock and options. Not installed for hosts.
#pragma once

#include <functional>
#include <string>

#include "platform/ado/ado.h"

namespace ado {

// What one _Recordset::Open was called with.
struct OpenCall {
  std::string sourceUtf8;  // the SQL text; empty when the source was no text
  CursorTypeEnum cursorType;
  LockTypeEnum lockType;
  long options;
};

// Called at the start of every Open of the process, before the query runs; an empty function
// removes it. Set it while no Open runs.
void SetOpenObserver(std::function<void(const OpenCall&)> observer);

namespace detail {
// Tells the observer of an Open (also of a KeyCursor's, which opens forward-only, read-only).
void NotifyOpen(const OpenCall& call);
}  // namespace detail

}  // namespace ado
