// The one way the module talks to the database and reports a database error.
#pragma once

#include <utility>

#include "frame/export.h"
#include "platform/ado/ado.h"
#include "platform/afx/cstring.h"

// The database error path: shows "<error text>\r\n\r\n<description>" in a message box with the
// stop icon and an OK button, captioned with the host's title, then ends the process with exit
// code 1. Nothing is closed or rolled back first.
[[noreturn]] void ShowDatabaseErrorAndExit(const _com_error& error);

// Runs one guarded database block: any _com_error raised inside (by the data layer, a field
// conversion, a text conversion or an empty slot) takes the database error path.
template <class Block>
decltype(auto) GuardDatabase(Block&& block) {
  try {
    return std::forward<Block>(block)();
  } catch (const _com_error& error) {
    ShowDatabaseErrorAndExit(error);
  }
}

// Opens `sql` on `set` over `connection` as every query of the module does: command text,
// static cursor, optimistic locking. Raises _com_error on failure.
void OpenQuery(_RecordsetPtr& set, const CString& sql, _ConnectionPtr& connection);

// A text field of `set`'s current row by its ordinal (set->GetFieldOrdinal), as
// VariantText(set->GetCollect(ordinal)) gives it, and raising as that does; a stored text is read
// straight as text, without a variant. For loops over many rows.
CString FieldTextAt(_RecordsetPtr& set, long ordinal);
// Likewise a field read as a 32-bit number, as long(set->GetCollect(ordinal)) gives it.
long FieldLongAt(_RecordsetPtr& set, long ordinal);
