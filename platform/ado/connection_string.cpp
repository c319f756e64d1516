/*
 * Splits a connection string into its parts and converts between such a string and the one path it
 * names. ConnectionStringParts does the splitting in a single scan from left to right.
 * DataSourcePath calls it when the text holds a "=" and picks out the path, and
 * ConnectionStringFor writes the quoted form that this scan turns back into the path.
 */
#include "platform/ado/connection_string.h"

#include <cctype>

namespace ado::detail {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

std::vector<ConnectionStringPart> ConnectionStringParts(std::string_view s) {
  std::vector<ConnectionStringPart> parts;
  size_t i = 0;
  while (i < s.size()) {
    // Whichever of ';' and '=' comes first decides the part: in "a;b=1" the ';' at 1 makes "a" a
    // bare key, then the '=' at 3 opens the value of "b".
    const size_t stop = s.find_first_of(";=", i);
    if (stop == std::string_view::npos || s[stop] == ';') {  // a part without "="
      const std::string_view key = Trim(s.substr(i, stop == std::string_view::npos ? stop : stop - i));
      if (!key.empty()) parts.push_back({std::string(key), std::string(), false});
      if (stop == std::string_view::npos) break;
      i = stop + 1;
      continue;
    }
    ConnectionStringPart part{std::string(Trim(s.substr(i, stop - i))), std::string(), true};
    size_t start = stop + 1;
    while (start < s.size() && std::isspace(static_cast<unsigned char>(s[start]))) ++start;
    size_t next;
    if (start < s.size() && (s[start] == '"' || s[start] == '\'')) {
      const char quote = s[start];
      size_t end = start + 1;
      for (; end < s.size(); ++end) {
        // In "a""b" the first inner quote sees its twin, adds one quote and steps over the second,
        // giving a"b; a quote without a twin ends the value.
        if (s[end] != quote) {
          part.value += s[end];
        } else if (end + 1 < s.size() && s[end + 1] == quote) {
          part.value += quote;
          ++end;
        } else {
          break;
        }
      }
      // The search starts at the closing quote, so a ';' inside the quotes does not split the
      // part. Without a closing quote, end is s.size() and the value runs to the end of the
      // string.
      next = s.find(';', end);
    } else {
      next = s.find(';', start);
      part.value = Trim(s.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start));
    }
    parts.push_back(std::move(part));
    if (next == std::string_view::npos) break;
    i = next + 1;
  }
  return parts;
}

std::optional<std::string> DataSourcePath(std::string_view connectionString) {
  if (connectionString.find('=') == std::string_view::npos) {
    const std::string_view path = Trim(connectionString);
    if (path.empty()) return std::nullopt;
    return std::string(path);
  }
  for (ConnectionStringPart& part : ConnectionStringParts(connectionString)) {
    // A bare "Data Source" is passed over; the first one with a "=" decides, even when its value
    // is empty and a later one is not.
    if (!part.assigned || !SameKey(part.key, "Data Source")) continue;
    if (part.value.empty()) return std::nullopt;
    return std::move(part.value);
  }
  return std::nullopt;
}

std::string ConnectionStringFor(std::string_view path) {
  // The "=" written here also keeps DataSourcePath out of its plain-path branch. A path a"b is
  // written as "a""b".
  std::string s = "Data Source=\"";
  for (char c : path) {
    if (c == '"') s += '"';
    s += c;
  }
  s += '"';
  return s;
}

}  // namespace ado::detail
