#include "host/book/pg_schema_mend.h"

#include <libpq-fe.h>

#include <cstdio>
#include <string_view>

#include "platform/ado/pg/pg_recordset.h"
#include "platform/ado/pg/pg_session.h"
#include "platform/com/com_error.h"
#include "platform/win32/codepage.h"

namespace book {
namespace {

// Marks a book that holds what this version's statements make; a later change of them gets a
// new mark.
constexpr std::string_view kMark = "kornval book schema 4";

// "\uXXXX" for a regular expression, "\XXXX" for a U& literal.
std::string Escaped(const char* prefix, unsigned cp) {
  char text[12];
  std::snprintf(text, sizeof text, "%s%04X", prefix, cp);
  return text;
}

bool InCodePage936(char16_t unit) {
  std::string gbk;
  DWORD error = 0;
  return win32::Utf16ToGbk(std::u16string_view(&unit, 1), gbk, error);
}

// The inserts of `table` without an id get the largest id in use plus one. Every insert takes the
// table's id lock until its transaction ends, so the largest id is read with the rows of every
// earlier writer committed, whether it took an id or wrote one.
// The SQL texts keep their own lines.
// clang-format off
std::vector<std::string> NextIdSql(const char* table, const char* key, int lock) {
  const std::string function = std::string("\"") + table + "_NextId\"";
  return {std::string("ALTER TABLE \"") + table + "\" ALTER COLUMN \"" + key + "\" DROP IDENTITY IF EXISTS",
          "CREATE OR REPLACE FUNCTION " + function +
              "() RETURNS trigger LANGUAGE plpgsql AS $$\n"
              "BEGIN\n"
              "  PERFORM pg_advisory_xact_lock(19286, " + std::to_string(lock) + ");\n"
              "  IF NEW.\"" + key + "\" IS NULL THEN\n"
              "    NEW.\"" + key + "\" := (SELECT coalesce(max(\"" + key + "\"), 0) + 1 FROM \"" + table + "\");\n"
              "  END IF;\n"
              "  RETURN NEW;\n"
              "END $$",
          "CREATE OR REPLACE TRIGGER " + function + " BEFORE INSERT ON \"" + table + "\" FOR EACH ROW EXECUTE FUNCTION " +
              function + "()"};
}
// clang-format on

}  // namespace

std::string GbkKeyFunctionSql() {
  // The characters the code page has, as ranges of a bracket expression.
  std::string allowed = "\\u0001-\\u007F";
  for (unsigned cp = 0x80; cp <= 0xFFFF;) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || !InCodePage936(static_cast<char16_t>(cp))) {
      ++cp;
      continue;
    }
    const unsigned first = cp;
    while (cp + 1 <= 0xFFFF && !(cp + 1 >= 0xD800 && cp + 1 <= 0xDFFF) && InCodePage936(static_cast<char16_t>(cp + 1)))
      ++cp;
    allowed += Escaped("\\u", first);
    if (cp != first) allowed += "-" + Escaped("\\u", cp);
    ++cp;
  }
  // GB18030 writes every other character of the code page with its code page 936 bytes; "€" goes
  // to U+0080 (gone by then: it is no character of the code page), which GB18030 writes 81 30 81 30.
  // clang-format off
  return "CREATE OR REPLACE FUNCTION gbk_key(text) RETURNS bytea LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$"
         " SELECT convert_to(translate(regexp_replace($1, '[^" + allowed +
         "]', '?', 'g'), U&'\\20AC', U&'\\0080'), 'GB18030') || '\\x00'::bytea || convert_to($1, 'UTF8') $$";
  // clang-format on
}

std::string SearchCharsFunctionSql() {
  // lower() with the "C" collation folds ASCII letters alone, as ILIKE with that collation does.
  // Not STRICT (NULL gives NULL all the same): the planner then writes the body into the query,
  // where a call of the function would plan its body in every statement and run it row by row.
  return "CREATE OR REPLACE FUNCTION search_chars(text) RETURNS text[] LANGUAGE sql IMMUTABLE PARALLEL SAFE AS"
         " $$ SELECT string_to_array(lower($1 COLLATE \"C\"), NULL) $$";
}

std::vector<std::string> ServerSchemaMendSql() {
  std::vector<std::string> sql = {"SET LOCAL client_min_messages = warning"};  // no notice of what is not there
  for (std::string& s : NextIdSql("Sort", "nID_Sort", 2)) sql.push_back(std::move(s));
  for (std::string& s : NextIdSql("Goods", "nID_Gd", 3)) sql.push_back(std::move(s));
  sql.push_back(GbkKeyFunctionSql());
  sql.push_back(SearchCharsFunctionSql());
  // The goods list asks for its ids ordered by a field and then by id, NULL first going up (and
  // last going down, the same index read backwards); code page 936 texts sort by gbk_key. Each
  // order index holds the category of the list's join and the searched texts, so that the ids
  // of a list or a search come from the index alone (an index-only scan of an expression also
  // needs the column it is made of). Searches of names and specifications look for their
  // characters.
  // clang-format off
  for (const char* s : {
           "DROP INDEX IF EXISTS \"Goods_Code\"",
           "DROP INDEX IF EXISTS \"Goods_Name\"",
           "DROP INDEX IF EXISTS \"Goods_Spec\"",
           "DROP INDEX IF EXISTS \"Goods_CodeOrder\"",
           "DROP INDEX IF EXISTS \"Goods_NameOrder\"",
           "DROP INDEX IF EXISTS \"Goods_SpecOrder\"",
           "DROP INDEX IF EXISTS \"Goods_NameWords\"",
           "DROP INDEX IF EXISTS \"Goods_SpecWords\"",
           "CREATE INDEX IF NOT EXISTS \"Goods_CodeList\" ON \"Goods\" (\"sCode_Gd\" NULLS FIRST, \"nID_Gd\" NULLS FIRST)"
           " INCLUDE (\"nSortID_Gd\", \"sName_Gd\", \"sSpec_Gd\")",
           "CREATE INDEX IF NOT EXISTS \"Goods_NameList\" ON \"Goods\" (gbk_key(\"sName_Gd\") NULLS FIRST, \"nID_Gd\" NULLS FIRST)"
           " INCLUDE (\"nSortID_Gd\", \"sCode_Gd\", \"sName_Gd\", \"sSpec_Gd\")",
           "CREATE INDEX IF NOT EXISTS \"Goods_SpecList\" ON \"Goods\" (gbk_key(\"sSpec_Gd\") NULLS FIRST, \"nID_Gd\" NULLS FIRST)"
           " INCLUDE (\"nSortID_Gd\", \"sCode_Gd\", \"sName_Gd\", \"sSpec_Gd\")",
           "CREATE INDEX IF NOT EXISTS \"Goods_NameChars\" ON \"Goods\" USING gin (search_chars(\"sName_Gd\"))",
           "CREATE INDEX IF NOT EXISTS \"Goods_SpecChars\" ON \"Goods\" USING gin (search_chars(\"sSpec_Gd\"))",
       })
    sql.emplace_back(s);
  // clang-format on
  sql.push_back("COMMENT ON FUNCTION gbk_key(text) IS '" + std::string(kMark) + "'");
  return sql;
}

std::vector<std::string> ServerSearchIndexSql() {
  // Keyword searches are ILIKE patterns with the "C" collation: a trigram index of that collation
  // serves the codes (names and specifications are searched by their characters instead: the
  // extension takes no trigrams from Chinese text where the locale does not count its characters
  // as letters).
  return {
      "CREATE EXTENSION IF NOT EXISTS pg_trgm",
      "CREATE INDEX IF NOT EXISTS \"Goods_CodeWords\" ON \"Goods\" USING gin (\"sCode_Gd\" COLLATE \"C\" gin_trgm_ops)",
  };
}

MendResult MendServerBook(const std::string& connectionString, std::string* error) {
  ado::pg::Session session;
  auto value = [&](const std::string& sql) {
    ado::pg::Result r = session.Execute(sql);
    return std::string(PQntuples(r.get()) ? PQgetvalue(r.get(), 0, 0) : "");
  };
  try {
    session.Open(connectionString, 5000);
    session.SetStatementTimeout(3600 * 1000);  // the indexes of a large book take their time
    // clang-format off
    auto state = [&] {
      return value(
          "SELECT CASE WHEN to_regclass('\"Sort\"') IS NULL OR to_regclass('\"Goods\"') IS NULL THEN 'none'"
          " WHEN obj_description(to_regprocedure('gbk_key(text)'), 'pg_proc') = '" + std::string(kMark) +
          "' THEN 'current'"
          " WHEN NOT pg_has_role((SELECT relowner FROM pg_class WHERE oid = to_regclass('\"Goods\"')), 'USAGE')"
          " THEN 'other' ELSE 'old' END");
    };
    // clang-format on
    const std::string found = state();
    if (found == "none") return MendResult::NoBook;
    if (found == "current") return MendResult::Current;
    if (found == "other") {
      if (error) *error = "only the owner of the book's tables may bring it up to date";
      return MendResult::Refused;
    }
    session.Begin();  // one mender at a time; the others then find the book current
    if (state() == "current") {
      session.Rollback();
      return MendResult::Current;
    }
    for (const std::string& sql : ServerSchemaMendSql()) session.Execute(sql);
    // A statement that fails inside the transaction is undone alone: the book goes on without
    // the search indexes where the extension cannot be made.
    try {
      for (const std::string& sql : ServerSearchIndexSql()) session.Execute(sql);
    } catch (const _com_error&) {
    }
    session.Execute("ANALYZE \"Goods\"");  // the planner's figures of the new index expressions
    session.Commit();
    // Pages marked all visible, for the index-only reads; else the server's own vacuum does it.
    try {
      session.Execute("VACUUM \"Goods\"");
    } catch (const _com_error&) {
    }
    return MendResult::Mended;
  } catch (const _com_error& e) {
    if (error) *error = e.Description().Utf8();
  }
  return MendResult::Refused;  // the session's end undoes a transaction left open
}

}  // namespace book
