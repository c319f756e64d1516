// The demo host's account book: where it lives, creating it on first run, and opening it into
// the module's shared slots as a host does.
#pragma once

#include <string>

#include "platform/afx/cstring.h"

namespace host {

// "$XDG_DATA_HOME/kornval/demo-book.db" (default "~/.local/share/kornval/demo-book.db").
std::string DefaultBookPath();
// The folder of the settings file, with its trailing separator: "$XDG_CONFIG_HOME/kornval/".
std::string DefaultSettingsFolder();

struct BookFacts {
  int dataVersion = 0;
  long categories = 0;
  long goods = 0;
};

// Opens the book in KVCtn(), checks it with FF::DbTestAndGetVer, creates the shared recordset
// in KVSet() and counts categories and goods. False when the file was refused (the user has
// been told); a database error ends the process as everywhere in the module.
bool OpenBook(const std::string& path, BookFacts& facts);

}  // namespace host
