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

enum class ServerBookState {
  Opened,   // the book on the server is open, as OpenBook leaves it
  Created,  // the database held no tables: the demo book was written there first, then opened
  Refused,  // no connection, the demo book could not be written, or the book was refused; `error`
            // says why (empty when the user has been told already)
};

// The same for a book on a PostgreSQL server, named by its connection string
// ("Provider=PostgreSQL;Host=...;Port=...;Database=...;User=..."). A database without any table
// gets the demo book first.
ServerBookState OpenServerBook(const std::string& connectionString, BookFacts& facts, std::string* error);

}  // namespace host
