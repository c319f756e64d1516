/*
 * Narrows string values from their own text, other types through _bstr_t.
 */
#include "platform/afx/variant_text.h"

CString VariantText(const _variant_t& value) {
  if (value.vt == VT_BSTR) return CString::FromUtf8Lossy(value.TextValue().Utf8());
  return CString(static_cast<const char*>(static_cast<_bstr_t>(value)));
}
