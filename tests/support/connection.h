// Opens a connection object on a book file, as a host does.
#pragma once

#include <string>

#include "platform/ado/ado.h"

namespace kvtest {
inline _ConnectionPtr Connect(const std::string& path) {
  _ConnectionPtr connection;
  connection.CreateInstance("ADODB.Connection");
  connection->Open(path.c_str(), "", "", -1);
  return connection;
}
}  // namespace kvtest
