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

std::optional<std::string> DataSourcePath(std::string_view connectionString) {
  if (connectionString.find('=') == std::string_view::npos) {
    const std::string_view path = Trim(connectionString);
    if (path.empty()) return std::nullopt;
    return std::string(path);
  }
  const std::string_view s = connectionString;
  size_t i = 0;
  while (i < s.size()) {
    const size_t stop = s.find_first_of(";=", i);
    if (stop == std::string_view::npos) break;
    if (s[stop] == ';') {  // a part without "=": nothing to take
      i = stop + 1;
      continue;
    }
    const std::string_view key = Trim(s.substr(i, stop - i));
    size_t start = stop + 1;
    while (start < s.size() && std::isspace(static_cast<unsigned char>(s[start]))) ++start;
    std::string value;
    size_t next;
    if (start < s.size() && (s[start] == '"' || s[start] == '\'')) {
      // Quoted: taken as it stands, blanks and ';' and '=' included; the quote character
      // written twice stands for one.
      const char quote = s[start];
      size_t end = start + 1;
      for (; end < s.size(); ++end) {
        if (s[end] != quote) {
          value += s[end];
        } else if (end + 1 < s.size() && s[end + 1] == quote) {
          value += quote;
          ++end;
        } else {
          break;
        }
      }
      next = s.find(';', end);
    } else {
      next = s.find(';', start);
      value = Trim(s.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start));
    }
    if (SameKey(key, "Data Source")) {
      if (value.empty()) return std::nullopt;
      return value;
    }
    if (next == std::string_view::npos) break;
    i = next + 1;
  }
  return std::nullopt;
}

std::string ConnectionStringFor(std::string_view path) {
  std::string s = "Data Source=\"";
  for (char c : path) {
    if (c == '"') s += '"';
    s += c;
  }
  s += '"';
  return s;
}

}  // namespace ado::detail
