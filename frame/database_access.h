// The one way the module talks to the database and reports a database error.
#pragma once

#include <string>
#include <utility>
#include <vector>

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

// The fields a loop over many rows reads, looked up once by name and read a row at a time in one
// call to the recordset: a text as VariantText(set->GetCollect(name)) gives it, a number as
// long(set->GetCollect(name)) does, each raising as that does. A stored text or integer is read
// without a variant.
class RowFieldReader {
 public:
  explicit RowFieldReader(_RecordsetPtr& set) : m_set(set) {}
  // The index of the field in this reader; raises for a name the recordset lacks.
  int AddText(const char* name) { return Add(name, true); }
  int AddNumber(const char* name) { return Add(name, false); }
  // Reads every field of the current row.
  void ReadRow();
  long Number(int field) const { return m_fields[static_cast<size_t>(field)].number; }
  const CString& Text(int field) const { return m_texts[static_cast<size_t>(field)]; }
  // The text, to be moved out of the reader; the next row's read fills it again.
  CString&& TakeText(int field) { return std::move(m_texts[static_cast<size_t>(field)]); }

 private:
  int Add(const char* name, bool asText);

  _RecordsetPtr& m_set;
  std::vector<FieldRead> m_fields;
  std::vector<CString> m_texts;  // the texts read, filled in place (unused for numbers)
};
