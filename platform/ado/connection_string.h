// The file path named by a connection string.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ado::detail {

// A string without "=" is the path itself. Otherwise it is ";"-separated key=value pairs and the
// path is the value of "Data Source" (key without regard to case or surrounding blanks; a value
// may be quoted with " or '); nullopt when that key is missing or its value empty.
std::optional<std::string> DataSourcePath(std::string_view connectionString);

}  // namespace ado::detail
