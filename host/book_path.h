// Checks on the account-book path a user gives, made before anything is created or opened, so
// that a path the host cannot use ends with a clear message and leaves the disk as it was.
#pragma once

#include <string>

namespace host {

enum class BookPathState {
  Existing,  // a regular file (or a link to one) is there: open it
  Missing,   // nothing there, and its folder can be made and written: the demo book may be created
  Unusable,  // anything else; `error` says why
};

// `path` is taken byte for byte: blanks, '=' and ';' are part of the name. With
// `mayMakeFolders` false a missing folder makes the path Unusable: a mistyped folder of a book
// the user named must not quietly give a fresh book.
BookPathState CheckBookPath(const std::string& path, bool mayMakeFolders, std::string* error);

// Whether `folder` is there and usable (a folder the host may read and write), or can be made;
// false with `error` set when not.
bool CheckFolderPath(const std::string& folder, std::string* error);

// Makes the missing folders of `path` and writes the demo book there. On failure the folders it
// made are removed again and `error` says why.
bool CreateDemoBookAt(const std::string& path, std::string* error);

}  // namespace host
