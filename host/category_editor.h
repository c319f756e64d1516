// The host's changes to the goods categories in [Sort]. After each, the host tells every live
// category tree through the module's Match_ operations.
#pragma once

#include "platform/afx/cstring.h"

namespace host {

struct NewCategory {
  long id = -1;
  CString grade;
};
// Adds a category under `parentId` with the next free two-character code below the parent's;
// its id, or -1 when the parent is missing or has no free code left.
long AddCategory(long parentId, const CString& name, NewCategory& added);
void RenameCategory(long id, const CString& name);
// Deletes the category with its whole branch; false (nothing deleted) for the root, for a
// missing category and when goods still belong to the branch.
bool DeleteCategory(long id);

}  // namespace host
