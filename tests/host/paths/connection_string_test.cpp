// The connection string that names one exact path, and the forms hosts already use.
#include <gtest/gtest.h>

#include "platform/ado/connection_string.h"

namespace hosttest {
namespace {

using ado::detail::ConnectionStringFor;
using ado::detail::DataSourcePath;

// Inside quotes the delimiter written twice stands for one character, so "/b/q""uote.db" gives
// /b/q"uote.db and four double quotes give a single one, while the other kind of quote needs no
// doubling. Blanks, '=' and ';' between quotes belong to the path; an unquoted value is trimmed
// and ends at ';'.
TEST(ConnectionString, QuotedValuesAreTakenExactly) {
  struct Case {
    const char* text;
    const char* path;
  } cases[] = {
      {"Data Source=\"/b/c.db \"", "/b/c.db "},
      {"Data Source=\" /b/a=b.db\";Mode=Read", " /b/a=b.db"},
      {"Data Source=\"/b/q\"\"uote.db\"", "/b/q\"uote.db"},
      {"Data Source='/b/it''s.db'", "/b/it's.db"},
      {"Data Source='/b/say \"hi\".db'", "/b/say \"hi\".db"},
      {"Data Source=\"\"\"\"", "\""},
      // the older forms keep their meaning
      {"  /books/a.db ", "/books/a.db"},
      {"Data Source = /books/a b.db ;Mode=Read", "/books/a b.db"},
      {"Data Source=\"/books/x;y.db\";Mode=Read", "/books/x;y.db"},
  };
  for (const Case& c : cases) {
    const auto path = DataSourcePath(c.text);
    ASSERT_TRUE(path.has_value()) << c.text;
    EXPECT_EQ(*path, c.path) << c.text;
  }
  // An empty quoted value yields no result at all, not an empty path.
  EXPECT_FALSE(DataSourcePath("Data Source=\"\"").has_value());
}

TEST(ConnectionString, ConnectionStringForNamesThePath) {
  for (const char* path : {"/b/a.db", "/b/a=b.db", "/b/c.db ", " /b", "/b/x;Mode=Read.db", "/b/q\"\"uo'te.db",
                           "\"", "/书/帐簿.db", "/b/Data Source=x"}) {
    // Only the round trip is checked, so the quoting style may change as long as DataSourcePath
    // undoes it.
    const auto back = DataSourcePath(ConnectionStringFor(path));
    ASSERT_TRUE(back.has_value()) << path;
    EXPECT_EQ(*back, path);
  }
}

}  // namespace
}  // namespace hosttest
