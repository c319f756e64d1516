// The building walk of a category tree, shared by the category tree control and the goods
// selection dialog's plain tree: the root row, then every other row of [Sort] in code order,
// placed with a stack of ancestors in one pass.
#pragma once

#include "platform/afx/tree_ctrl.h"

// Fills `tree` (whose window exists) from [Sort] with the two queries on the shared recordset
// over the shared connection: the root gets its text only, the other categories image and
// selected image 1; every item placed, root included, gets its record (sort_records.h).
// Expands the root when `expandRoot`; selects nothing. Any database failure,
// a NULL id, name or code among them and a [Sort] without the empty-code row, takes the
// database error path (the process ends).
void BuildSortTree(CTreeCtrl& tree, bool expandRoot);
