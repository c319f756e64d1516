/*
 * Turns a connection string into the keyword and value pairs libpq takes, and tells whether the
 * string names this provider. Both entry points split the string with the shared parser and fold
 * each key, so spelling variants meet in one form before they are compared. The resulting list
 * holds at most one entry for each libpq keyword, whichever alias named it.
 */
#include "platform/ado/pg/pg_connection_string.h"

#include <cctype>
#include <optional>
#include <vector>

#include "platform/ado/ado.h"
#include "platform/ado/connection_string.h"
#include "platform/ado/provider_error.h"

namespace ado::pg {
namespace {

// The key in lower case with blanks and underscores dropped: "User ID" -> "userid".
std::string Folded(std::string_view key) {
  std::string f;
  for (char c : key)
    if (!std::isspace(static_cast<unsigned char>(c)) && c != '_') f += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return f;
}

// The key=value pairs of the string, in order; a bare key has an empty value.
std::vector<std::pair<std::string, std::string>> Pairs(std::string_view s) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (ado::detail::ConnectionStringPart& part : ado::detail::ConnectionStringParts(s))
    pairs.emplace_back(std::move(part.key), std::move(part.value));
  return pairs;
}

// Expects a key already folded; nullopt marks an unknown key, which ConnectionParameters turns
// into an error.
std::optional<std::string> LibpqKeyword(const std::string& folded) {
  if (folded == "host" || folded == "server") return "host";
  if (folded == "port") return "port";
  if (folded == "database" || folded == "initialcatalog" || folded == "dbname") return "dbname";
  if (folded == "user" || folded == "userid" || folded == "uid" || folded == "username") return "user";
  if (folded == "connecttimeout") return "connect_timeout";
  if (folded == "sslmode") return "sslmode";
  if (folded == "sslrootcert") return "sslrootcert";
  if (folded == "applicationname") return "application_name";
  return std::nullopt;
}

}  // namespace

bool NamesPostgreSql(std::string_view connectionString) {
  if (connectionString.find('=') == std::string_view::npos) return false;  // a plain path
  // The first provider key decides, even if another follows. The value is folded too, so case,
  // blanks and underscores in it do not matter.
  for (const auto& [key, value] : Pairs(connectionString))
    if (Folded(key) == "provider") return Folded(value) == "postgresql";
  return false;
}

std::vector<std::pair<std::string, std::string>> ConnectionParameters(std::string_view connectionString) {
  std::vector<std::pair<std::string, std::string>> parameters;
  for (const auto& [key, value] : Pairs(connectionString)) {
    const std::string folded = Folded(key);
    if (folded == "provider") continue;
    // Checked before the value is looked at, so even an empty password key raises.
    if (folded == "password" || folded == "pwd")
      ado::detail::Raise(AdoError(adErrInvalidArgument),
                         "A password is not taken from the connection string; set PGPASSWORD or use the password "
                         "file (~/.pgpass).");
    const std::optional<std::string> keyword = LibpqKeyword(folded);
    if (!keyword)
      ado::detail::Raise(AdoError(adErrInvalidArgument),
                         "The connection string has a key the PostgreSQL provider does not know: \"" + key + "\".");
    // A key given again takes its later value.
    std::erase_if(parameters, [&](const auto& p) { return p.first == *keyword; });
    // The earlier entry is gone by now, so "Host=a;Host=" passes no host and libpq's default
    // applies.
    if (!value.empty()) parameters.emplace_back(*keyword, value);
  }
  return parameters;
}

}  // namespace ado::pg
