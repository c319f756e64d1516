// The keyword and category-code query texts of the goods selection dialog with hostile texts
// (quotes, percent signs, underscores, brackets, code page 936 lead bytes, invalid bytes): the
// query is refused by the strict conversion exactly when the text is no valid code page 936, and
// otherwise it is the fixed query with the text, its quotes doubled, as its one LIKE pattern:
// SQLite prepares it as one statement without parameters, and it finds the row holding the text.
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "dialogs/select_goods_text.h"
#include "fuzz/fuzz_check.h"
#include "host/book/book_schema.h"
#include "platform/win32/codepage.h"

namespace {

int CompareBytes(void*, int n1, const void* a, int n2, const void* b) {
  const int common = n1 < n2 ? n1 : n2;
  const int c = std::memcmp(a, b, static_cast<std::size_t>(common));
  return c != 0 ? c : n1 - n2;
}

sqlite3* Book() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    if (sqlite3_open(":memory:", &d) != SQLITE_OK) kvfuzz::Fail("cannot open a database");
    sqlite3_create_collation(d, "GBK", SQLITE_UTF8, nullptr, CompareBytes);  // any order serves here
    std::string error;
    if (!book::ApplySchema(d, &error)) kvfuzz::Fail("schema: " + error);
    return d;
  }();
  return db;
}

void Exec(const std::string& sql, const std::string& text = "") {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(Book(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) kvfuzz::Fail("fixture: " + sql);
  if (sqlite3_bind_parameter_count(st) > 0)
    sqlite3_bind_text(st, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(st) != SQLITE_DONE) kvfuzz::Fail("fixture: " + sql);
  sqlite3_finalize(st);
}

std::string Doubled(const std::string& s) {
  std::string out;
  for (char c : s) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out;
}

}  // namespace

// Input: a selector byte (0 to 2: keyword search of that field; otherwise the category-code
// query), then the text up to the first NUL.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int which = data[0] % 4;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  text = text.substr(0, text.find('\0'));
  auto build = [&](const std::string& t) -> std::string {
    return (which < 3 ? selectgoods::DemandQuery(which, CString(t.c_str())) : selectgoods::BranchQuery(CString(t.c_str())))
        .GetString();
  };
  const std::string marker = "\x01", model = build(marker);
  const std::string prefix = model.substr(0, model.find(marker)), suffix = model.substr(model.find(marker) + 1);
  const std::string sql = build(text);
  const std::string what = "query for \"" + kvfuzz::Escaped(text) + "\": \"" + kvfuzz::Escaped(sql) + "\"";
  kvfuzz::Check(sql == prefix + Doubled(text) + suffix, what + " is not the fixed query around the doubled text");

  std::string utf8Text, utf8Sql;
  DWORD error = 0;
  const bool textValid = win32::GbkToUtf8(text, utf8Text, error);
  const bool sqlValid = win32::GbkToUtf8(sql, utf8Sql, error);
  kvfuzz::Check(textValid == sqlValid, what + (sqlValid ? " converts although the text does not" : " is refused"));
  if (!sqlValid) return 0;

  sqlite3_stmt* st = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(Book(), utf8Sql.c_str(), -1, &st, &tail);
  kvfuzz::Check(rc == SQLITE_OK, what + " does not prepare: " + sqlite3_errmsg(Book()));
  kvfuzz::Check(tail && *tail == '\0', what + " holds more than one statement");
  kvfuzz::Check(sqlite3_bind_parameter_count(st) == 0, what + " holds a parameter");

  // One goods item whose searched field, or whose category's code, is the text itself.
  Exec("DELETE FROM Goods");
  Exec("DELETE FROM [Sort]");
  Exec("INSERT INTO [Sort] (nID_Sort, sName_Sort, sGrade_Sort) VALUES (7, 'c', ?1)", utf8Text);
  static const char* const kFields[] = {"sCode_Gd", "sName_Gd", "sSpec_Gd", "sUnit_Gd"};
  Exec(std::string("INSERT INTO Goods (nID_Gd, nSortID_Gd, ") + kFields[which] + ") VALUES (42, 7, ?1)", utf8Text);
  bool found = false;
  while (sqlite3_step(st) == SQLITE_ROW) found = found || sqlite3_column_int(st, 0) == 42;
  sqlite3_finalize(st);
  kvfuzz::Check(found, what + " does not find the goods item holding the text");
  return 0;
}
