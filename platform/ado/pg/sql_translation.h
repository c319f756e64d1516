// Carrying the module's SQL texts over to the server: the same text means there what it means on
// the embedded book.
//  - Names: bracketed ([Sort]), back-quoted and bare names become double-quoted names. A name
//    that the book's catalogue knows, without regard to letter case, takes the catalogue's
//    spelling (names are case-blind on the embedded book); any other keeps the case it is written
//    in. Keywords and the names of called functions stay as written.
//  - LIKE: ASCII letters match without regard to case and every other character exactly, and the
//    backslash is an ordinary character: "a LIKE p" becomes "a ILIKE (p) COLLATE "C" ESCAPE ''"
//    (an ESCAPE of the text's own is kept); a literal pattern without ASCII letters keeps LIKE.
//    A code page 936 text column tested alone against a literal pattern gains a condition on
//    search_chars, which the book's indexes serve.
//  - ORDER BY: NULL sorts first in ascending order and last in descending order; a column that
//    the catalogue marks as sorted in code page 936 order (collation "GBK") sorts by the book's
//    gbk_key (the embedded book's order exactly, and indexable). A book without that function
//    sorts by the GB18030 bytes (the same for every character code page 936 has but "€").
//  - "==" becomes "=". Literals, comments and everything else pass unchanged.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace ado::pg {

// Table and column names of a book, keyed by their lower-case form.
struct Catalog {
  struct Name {
    std::string spelling;
    bool gbkOrder = false;  // a text column that sorts in code page 936 order
  };
  std::unordered_map<std::string, Name> names;
  bool gbkKey = false;       // the book has the function gbk_key(text)
  bool searchChars = false;  // the book has search_chars(text) and its indexes

  void Add(const std::string& spelling, bool gbkOrder);
  const Name* Find(std::string_view name) const;
};

std::string TranslateSql(std::string_view sql, const Catalog& catalog);

}  // namespace ado::pg
