// The host's own database calls on the module's shared slots. A failure is shown and ends the
// host, as the module does with its own errors.
#pragma once

#include <cstdlib>

#include "frame/shared_state.h"
#include "host/host_text.h"
#include "platform/afx/message_box.h"

namespace host {

template <class Block>
decltype(auto) DatabaseCall(Block&& block) {
  try {
    return block();
  } catch (const _com_error& e) {
    AfxMessageBox(DatabaseErrorText(e), MB_ICONSTOP);
    std::exit(1);
  }
}

// Runs `sql` on the shared recordset; statements without rows leave it closed.
inline void Run(const CString& sql) {
  KVSet()->Open(sql.GetString(), KVCtn().GetInterfacePtr(), adOpenStatic, adLockOptimistic, adCmdText);
  if (KVSet()->GetState() == adStateOpen) KVSet()->Close();
}

// The first field of the first row as an integer, `none` without a row.
inline long QueryNumber(const CString& sql, long none = -1) {
  KVSet()->Open(sql.GetString(), KVCtn().GetInterfacePtr(), adOpenStatic, adLockOptimistic, adCmdText);
  const long value = KVSet()->IsEOF() ? none : static_cast<long>(KVSet()->GetCollect(0L));
  KVSet()->Close();
  return value;
}

// A text value for SQL: quotes doubled, in single quotes.
inline CString Quoted(CString text) {
  text.Replace("'", "''");
  return "'" + text + "'";
}

}  // namespace host
