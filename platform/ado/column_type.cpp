/*
 * Sorts a column's declared type into a kind, with precision and scale for decimals. The text is
 * upper-cased once and searched for the affinity words in order, where the first hit decides. Only
 * a type that passes all those tests is parsed as a decimal with digits in parentheses.
 */
#include "platform/ado/column_type.h"

#include <cctype>
#include <string>

#include "platform/com/decimal.h"

namespace ado::detail {
namespace {

std::string Upper(std::string_view s) {
  std::string u(s);
  // The cast matters: toupper is undefined for a negative char, which a non-ASCII byte can be.
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Reads "(p)" or "(p,s)" with optional blanks after a type word; false when it is not that.
bool ReadPrecisionScale(std::string_view s, int& precision, int& scale) {
  size_t i = 0;
  auto blanks = [&] {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  };
  auto number = [&](int& out) {
    const size_t start = i;
    out = 0;
    // Stopping after four digits keeps the int from overflowing; a fifth digit fails the check
    // below, so "(12345)" is refused.
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && i - start < 4)
      out = out * 10 + (s[i++] - '0');
    return i > start && (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i])));
  };
  scale = 0;
  blanks();
  if (i >= s.size() || s[i++] != '(') return false;
  blanks();
  if (!number(precision)) return false;
  blanks();
  if (i < s.size() && s[i] == ',') {
    ++i;
    blanks();
    if (!number(scale)) return false;
    blanks();
  }
  if (i >= s.size() || s[i++] != ')') return false;
  blanks();
  // Anything left after the parenthesis refuses the whole text.
  return i == s.size() && scale <= DECIMAL_MAX_SCALE;
}

}  // namespace

ColumnType ClassifyDeclaredType(const char* declaredType) {
  if (!declaredType) return {};
  const std::string type = Upper(declaredType);
  // The engine's affinity rules, in their order.
  if (type.find("INT") != std::string::npos) return {ColumnKind::Integer};
  if (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
      type.find("TEXT") != std::string::npos)
    return {ColumnKind::Text};
  if (type.empty() || type.find("BLOB") != std::string::npos) return {};
  if (type.find("REAL") != std::string::npos || type.find("FLOA") != std::string::npos ||
      type.find("DOUB") != std::string::npos)
    return {ColumnKind::Real};
  std::string_view rest(type);
  while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
  // "decimal(10, 2)" gives scale 2 and precision 10; a bare "DECIMAL" has no parenthesis, fails
  // the parse and ends as Numeric.
  for (std::string_view word : {std::string_view("DECIMAL"), std::string_view("NUMERIC")}) {
    int precision = 0, scale = 0;
    if (rest.substr(0, word.size()) == word && ReadPrecisionScale(rest.substr(word.size()), precision, scale))
      return {ColumnKind::Decimal, scale, precision};
  }
  return {ColumnKind::Numeric};
}

}  // namespace ado::detail
