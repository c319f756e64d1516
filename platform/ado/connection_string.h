// The file path named by a connection string, and the connection string that names one path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ado::detail {

// One part of a connection string: "key=value", or a bare "key" (`assigned` false, value empty).
struct ConnectionStringPart {
  std::string key, value;
  bool assigned = false;
};

// The ";"-separated parts of a connection string, in order. Keys and unquoted values lose their
// surrounding blanks; a value quoted with " or ' is taken exactly, with ';', '=' and blanks, and
// the quote written twice inside it stands for one. Empty parts are left out.
std::vector<ConnectionStringPart> ConnectionStringParts(std::string_view connectionString);

// A string without "=" is the path itself, without surrounding blanks. Otherwise it is
// ";"-separated key=value pairs and the path is the value of "Data Source" (key without regard
// to case or surrounding blanks). An unquoted value loses its surrounding blanks; a value quoted
// with " or ' is taken exactly, with ';', '=' and blanks, and the quote written twice inside it
// stands for one. nullopt when the key is missing or its value empty.
std::optional<std::string> DataSourcePath(std::string_view connectionString);

// "Data Source=\"<path>\"" with every '"' of the path doubled: names exactly `path`, whatever
// blanks, '=', ';' or quotes it holds.
std::string ConnectionStringFor(std::string_view path);

}  // namespace ado::detail
