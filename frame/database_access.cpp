#include "frame/database_access.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/afx/message_box.h"
#include "platform/afx/qt_text.h"
#include "platform/afx/variant_text.h"

namespace {
// The description in code page 936, each character GBK lacks shown as "?". Only a lack of memory
// can stop the conversion, and then the report goes without the description.
CString DescriptionText(const _com_error& error) {
  try {
    return CString::FromUtf8Lossy(error.Description().Utf8());
  } catch (const _com_error&) {
    return CString();
  }
}
}  // namespace

void ShowDatabaseErrorAndExit(const _com_error& error) {
  CString message;
  message.Format("%s\r\n\r\n%s", error.ErrorMessage(), DescriptionText(error));
  AfxMessageBox(message, MB_ICONSTOP);
  std::exit(1);
}

void OpenQuery(_RecordsetPtr& set, const CString& sql, _ConnectionPtr& connection) {
  // An empty connection slot raises the invalid-pointer error, like an empty recordset slot.
  set->Open(_variant_t(sql.GetString()), connection.operator->(), adOpenStatic, adLockOptimistic, adCmdText);
}

int RowFieldReader::Add(const char* name, bool asText) {
  FieldRead field;
  field.ordinal = m_set->GetFieldOrdinal(name);
  m_texts.emplace_back();
  if (asText) field.text = &m_texts.back().str();
  m_fields.push_back(field);
  // The texts may have moved: each text field (the ones with a text) points at its own again.
  for (size_t i = 0; i < m_fields.size(); ++i)
    if (m_fields[i].text) m_fields[i].text = &m_texts[i].str();
  return static_cast<int>(m_fields.size() - 1);
}

void RowFieldReader::ReadRow() {
  if (m_set->GetCollectRow(m_fields.data(), static_cast<int>(m_fields.size()))) return;
  for (size_t i = 0; i < m_fields.size(); ++i) {
    FieldRead& field = m_fields[i];
    if (field.read) continue;
    if (field.text) m_texts[i] = VariantText(m_set->GetCollect(field.ordinal));
    else field.number = m_set->GetCollect(field.ordinal);  // 32 bits, as the conversion gives it
  }
}
