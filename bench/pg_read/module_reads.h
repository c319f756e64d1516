// The module's side of the server benchmark: the roads the dialogs take through the data layer.
#pragma once

#include <cstddef>
#include <vector>

#include "bench/pg_read/sink.h"
#include "platform/ado/ado.h"
#include "platform/ado/key_cursor.h"

namespace pgread {

// The list's first ids, as the selection dialog's click lists them: the key cursor opened on the
// list's query (its first rows come with it), then `count` ids read. The cursor stays open.
std::vector<long> ModuleFirstIds(_ConnectionPtr& connection, ado::KeyCursor& cursor, const CString& keySql,
                                 std::size_t count);
// Every id of the list, as the dialog's slices read them: the key cursor to its end.
void ModuleAllIds(_ConnectionPtr& connection, const CString& keySql, Sink& sink);
// The cells of the rows of `ids`, as the dialog reads them for its grid: the cell query of those
// ids on the shared recordset, each row converted as the list shows it.
void ModuleCells(_ConnectionPtr& connection, _RecordsetPtr& set, const long* ids, std::size_t count, Sink& sink);
// The category tree's query read through RowFieldReader, as the tree's building reads it.
void ModuleTree(_ConnectionPtr& connection, const CString& sql, Sink& sink);

}  // namespace pgread
