// The collating sequences an account book declares on its columns. Every SQLite connection that
// reads or writes a book (the data layer's, the book writers', a test's or a benchmark's raw
// connection) registers them first: the engine refuses any statement that sorts, compares or
// indexes such a column on a connection without them ("no such collation sequence"). Tools that
// open a book without the module load the same code as the SQLite extension kvgbk.
#pragma once

struct sqlite3;

namespace ado {

// "GBK": texts in code page 936 order (pinyin order for the common characters), the order of the
// bytes the module holds. Declared on the goods' name and specification.
inline constexpr const char* kGbkCollation = "GBK";

// Registers the book's collations on `db`; returns the engine's result code (SQLITE_OK is 0).
int RegisterBookCollations(sqlite3* db);

}  // namespace ado
