// Text helpers and query texts of the goods selection dialog.
#pragma once

#include "platform/ado/ado.h"
#include "platform/afx/cstring.h"

// The field of the current record as plain text: "" for NULL, a text as code page 936 text,
// any other value through the variant's text conversion. Raises _com_error (a missing field, no
// current record, an empty slot).
CString GetFieldText(_RecordsetPtr& set, const char* field);
// The same by the field's ordinal (_Recordset::GetFieldOrdinal), for a loop over many rows.
CString GetFieldTextAt(_RecordsetPtr& set, long ordinal);

// A copy with every single quote doubled, so that the text can stand inside a quoted SQL literal.
CString DoubleQuotes(const CString& text);

namespace selectgoods {
// The goods of a category's branch: every goods item whose category code begins with `grade`
// (goods whose category row is missing are never listed).
CString BranchQuery(const CString& grade);
// The keyword search of field index nDemandType (0 code, 1 name, 2 specification; others count
// as 0), with the keyword's quotes doubled.
CString DemandQuery(int nDemandType, const CString& key);
}  // namespace selectgoods
