/*
 * Swaps the one key array literal in a server text for a parameter, by finding its opening,
 * running over digits, commas and minus signs, and requiring the close right after them.
 */
#include "platform/ado/pg/key_list_parameter.h"

#include <cctype>
#include <string_view>

namespace ado::pg {

bool LiftKeyList(std::string& sql, std::string& keys) {
  // A quote inside a string literal is doubled, so "('{" cannot stand inside one.
  constexpr std::string_view open = "= ANY('{", close = "}')";
  const std::size_t at = sql.find(open);
  if (at == std::string::npos || sql.find(open, at + 1) != std::string::npos) return false;
  const std::size_t first = at + open.size();
  std::size_t end = first;
  while (end < sql.size() && (std::isdigit(static_cast<unsigned char>(sql[end])) || sql[end] == ',' || sql[end] == '-'))
    ++end;
  if (sql.compare(end, close.size(), close) != 0) return false;
  keys = "{" + sql.substr(first, end - first) + "}";
  // Offset 6 is the opening quote, so "= ANY('{1,2}')" becomes "= ANY($1)".
  sql.replace(at + 6, end + close.size() - 1 - (at + 6), "$1");
  return true;
}

}  // namespace ado::pg
