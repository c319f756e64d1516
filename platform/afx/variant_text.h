// The text of a field value in code page 936.
#pragma once

#include "platform/afx/cstring.h"
#include "platform/com/variant.h"

// What CString((const char*)(_bstr_t)value) gives, converted straight from the value's own text
// without the intermediate copies: each character GBK lacks becomes "?", as the platform narrows.
// Raises _com_error as that conversion does (DISP_E_TYPEMISMATCH for null).
CString VariantText(const _variant_t& value);
