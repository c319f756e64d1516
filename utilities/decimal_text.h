// Display text of numeric fields: the digits as stored, grouped by three, never rounded.
#pragma once

#include "platform/ado/ado.h"
#include "platform/afx/cstring.h"
#include "platform/com/decimal.h"

// The text of `number`. `decimals` >= 0 fixes the digits after the point (extra digits are cut,
// not rounded); a negative value keeps the stored scale. `trimZeros` drops trailing fraction
// zeros and a bare point; `thousands` puts a comma between groups of three before the point.
CString DecimalToText(const DECIMAL& number, short decimals, bool trimZeros, bool thousands);

// The field of the current row as display text: "" for NULL, else DecimalToText of its value
// as a decimal number. Raises _com_error when the field can't be read or converted, and for an
// empty recordset slot.
CString GetFieldDecimalText(_RecordsetPtr& set, const CString& field, short decimals, bool trimZeros,
                            bool thousands);
// The same by the field's ordinal (_Recordset::GetFieldOrdinal), for a loop over many rows.
CString GetFieldDecimalTextAt(_RecordsetPtr& set, long ordinal, short decimals, bool trimZeros, bool thousands);
