// One host adding categories under one parent, as the host's category editor does.
//   category_clerk <book: a path or a server's connection string> <parent id> <count>
// Prints the grade code of each category it added; a database error ends it through the host's
// error path (message on standard error, exit 1).
#include <cstdio>
#include <cstdlib>

#include "frame/shared_state.h"
#include "host/category_editor.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: category_clerk <book> <parent id> <count>\n");
    return 2;
  }
  try {
    KVCtn().CreateInstance("ADODB.Connection");
    KVCtn()->Open(argv[1], "", "", -1);
    KVSet().CreateInstance("ADODB.Recordset");
  } catch (const _com_error& e) {
    std::fprintf(stderr, "category_clerk: %s\n", e.Description().Utf8().c_str());
    return 1;
  }
  const long parent = std::atol(argv[2]);
  for (int i = 0, count = std::atoi(argv[3]); i < count; ++i) {
    host::NewCategory added;
    if (host::AddCategory(parent, "added", added) < 0) {
      std::fprintf(stderr, "category_clerk: no category added\n");
      return 1;
    }
    std::printf("%s\n", added.grade.GetString());
  }
  return 0;
}
