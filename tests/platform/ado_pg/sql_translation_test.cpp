// Carrying SQL texts over to the server: names, LIKE, ORDER BY, literals left alone.
#include "platform/ado/pg/sql_translation.h"

#include <gtest/gtest.h>

#include "platform/ado/pg/key_list_parameter.h"

namespace {

using ado::pg::Catalog;
using ado::pg::TranslateSql;

Catalog BookCatalog() {
  Catalog c;
  for (const char* table : {"System", "Purview", "Sort", "Goods"}) c.Add(table, false);
  for (const char* column : {"nID_Sort", "nID_Gd", "nSortID_Gd", "nOpID_Pur", "nType_Pur"}) c.Add(column, false);
  for (const char* column : {"sName_Sort", "sGrade_Sort", "sCode_Gd", "sKey_Sys"}) c.Add(column, false);
  for (const char* column : {"sName_Gd", "sSpec_Gd"}) c.Add(column, true);  // in code page 936 order
  c.Add("deLowerStock_Gd", false);
  c.gbkKey = true;
  return c;
}

TEST(SqlTranslationTest, TheModulesTextsMeanOnTheServerWhatTheyMeanOnTheEmbeddedBook) {
  const Catalog catalog = BookCatalog();
  struct Case {
    const char* sql;
    const char* server;
  } cases[] = {
      {"SELECT * FROM System WHERE sKey_Sys='DataName'", R"(SELECT * FROM "System" WHERE "sKey_Sys"='DataName')"},
      {"SELECT * FROM Purview WHERE nOpID_Pur=-3 AND nType_Pur=7",
       R"(SELECT * FROM "Purview" WHERE "nOpID_Pur"=-3 AND "nType_Pur"=7)"},
      {"SELECT * FROM [Sort] WHERE nID_Sort<>1 ORDER BY sGrade_Sort",
       R"(SELECT * FROM "Sort" WHERE "nID_Sort"<>1 ORDER BY "sGrade_Sort" NULLS FIRST)"},
      // Names are case-blind: the catalogue's spelling is taken.
      {"select * from goods where NID_GD=5", R"(select * from "Goods" where "nID_Gd"=5)"},
      // A name the catalogue does not know keeps its case; a function keeps its name.
      {"SELECT COUNT(*) AS Total, lower(sName_Gd) FROM Goods",
       R"(SELECT COUNT(*) AS "Total", lower("sName_Gd") FROM "Goods")"},
      {"SELECT * FROM Goods LEFT JOIN [Sort] ON [Sort].nID_Sort=[Goods].nSortID_Gd WHERE sGrade_Sort LIKE '01%'",
       R"(SELECT * FROM "Goods" LEFT JOIN "Sort" ON "Sort"."nID_Sort"="Goods"."nSortID_Gd" WHERE "sGrade_Sort" )"
       R"(LIKE ('01%') COLLATE "C" ESCAPE '')"},
      // The goods list: keyword search with a doubled quote, then the ordering.
      {"SELECT * FROM Goods WHERE sName_Gd LIKE '%12''a34%' ORDER BY sName_Gd DESC",
       R"(SELECT * FROM "Goods" WHERE "sName_Gd" ILIKE ('%12''a34%') COLLATE "C" ESCAPE '' ORDER BY )"
       R"(gbk_key("sName_Gd") DESC NULLS LAST)"},
      {"SELECT * FROM Goods WHERE sCode_Gd NOT LIKE 'a\\%' ESCAPE '!' AND nID_Gd>2",
       R"(SELECT * FROM "Goods" WHERE "sCode_Gd" NOT ILIKE ('a\%') COLLATE "C" ESCAPE '!' AND "nID_Gd">2)"},
      {"SELECT * FROM Goods WHERE (sName_Gd LIKE '%'||sCode_Gd) OR nID_Gd==1",
       R"(SELECT * FROM "Goods" WHERE ("sName_Gd" ILIKE ('%'||"sCode_Gd") COLLATE "C" ESCAPE '') OR "nID_Gd"=1)"},
      // Ordering by a number or an expression: only the NULL rule; an ordering of its own is kept.
      {"SELECT * FROM Goods ORDER BY nID_Gd, deLowerStock_Gd DESC, 2 ASC NULLS LAST LIMIT 3",
       R"(SELECT * FROM "Goods" ORDER BY "nID_Gd" NULLS FIRST, "deLowerStock_Gd" DESC NULLS LAST, 2 ASC NULLS LAST LIMIT 3)"},
      {"SELECT * FROM (SELECT * FROM Goods ORDER BY Goods.sSpec_Gd) g ORDER BY sCode_Gd",
       R"(SELECT * FROM (SELECT * FROM "Goods" ORDER BY gbk_key("Goods"."sSpec_Gd") NULLS FIRST) "g" )"
       R"(ORDER BY "sCode_Gd" NULLS FIRST)"},
      // Literals and comments pass as they stand, keywords and brackets in them included.
      {"SELECT 'LIKE [Sort] ORDER BY x' -- Goods\nFROM Goods /* [x] */",
       "SELECT 'LIKE [Sort] ORDER BY x' -- Goods\nFROM \"Goods\" /* [x] */"},
      {"INSERT INTO [Sort](sName_Sort, sGrade_Sort) VALUES ('a', '01')",
       R"(INSERT INTO "Sort"("sName_Sort", "sGrade_Sort") VALUES ('a', '01'))"},
      {"INSERT INTO Goods (nID_Gd) VALUES (1.5e3)", R"(INSERT INTO "Goods" ("nID_Gd") VALUES (1.5e3))"},
      {"SELECT COALESCE(MAX(CAST(substr(sGrade_Sort, 3) AS INTEGER)), 0) FROM [Sort] WHERE length(sGrade_Sort)=4",
       R"(SELECT COALESCE(MAX(CAST(substr("sGrade_Sort", 3) AS INTEGER)), 0) FROM "Sort" WHERE length("sGrade_Sort")=4)"},
      // Quotes inside names are doubled; Chinese names are quoted as written.
      {"SELECT [a\"b], \"x\"\"y\", 名称 FROM Goods", R"(SELECT "a""b", "x""y", "名称" FROM "Goods")"},
  };
  for (const Case& c : cases) EXPECT_EQ(TranslateSql(c.sql, catalog), c.server) << c.sql;

  // A search of a name or a specification for a literal pattern gains the condition of the
  // book's character indexes, in parentheses, so that it binds as the LIKE alone did; anything
  // else is left as it was.
  Catalog searched = catalog;
  searched.searchChars = true;
  const Case searches[] = {
      {"SELECT Goods.nID_Gd FROM Goods WHERE sName_Gd LIKE '%螺栓%' ORDER BY sCode_Gd",
       R"(SELECT "Goods"."nID_Gd" FROM "Goods" WHERE (search_chars("sName_Gd") @> ARRAY['螺','栓']::text[] AND )"
       R"("sName_Gd" LIKE ('%螺栓%') COLLATE "C" ESCAPE '') ORDER BY "sCode_Gd" NULLS FIRST)"},
      // Letters folded, wildcards left out, a quote doubled, a character once.
      {"SELECT * FROM Goods WHERE NOT [Goods].sSpec_Gd LIKE '_Ab''%a_号号' OR nID_Gd=1",
       R"(SELECT * FROM "Goods" WHERE NOT (search_chars("Goods"."sSpec_Gd") @> ARRAY['a','b','''','号']::text[] AND )"
       R"("Goods"."sSpec_Gd" ILIKE ('_Ab''%a_号号') COLLATE "C" ESCAPE '') OR "nID_Gd"=1)"},
      {"SELECT * FROM Goods WHERE sName_Gd LIKE '%_%'",
       R"(SELECT * FROM "Goods" WHERE "sName_Gd" LIKE ('%_%') COLLATE "C" ESCAPE '')"},
      {"SELECT * FROM Goods WHERE sCode_Gd LIKE '%号%'",
       R"(SELECT * FROM "Goods" WHERE "sCode_Gd" LIKE ('%号%') COLLATE "C" ESCAPE '')"},
      {"SELECT * FROM Goods WHERE sName_Gd NOT LIKE '%号%'",
       R"(SELECT * FROM "Goods" WHERE "sName_Gd" NOT LIKE ('%号%') COLLATE "C" ESCAPE '')"},
      {"SELECT * FROM Goods WHERE sName_Gd LIKE '%号!%' ESCAPE '!'",
       R"(SELECT * FROM "Goods" WHERE "sName_Gd" LIKE ('%号!%') COLLATE "C" ESCAPE '!')"},
      {"SELECT * FROM Goods WHERE sName_Gd LIKE '%号' || sCode_Gd",
       R"(SELECT * FROM "Goods" WHERE "sName_Gd" ILIKE ('%号' || "sCode_Gd") COLLATE "C" ESCAPE '')"},
      {"SELECT * FROM Goods WHERE sCode_Gd || sName_Gd LIKE '%号%'",
       R"(SELECT * FROM "Goods" WHERE "sCode_Gd" || "sName_Gd" LIKE ('%号%') COLLATE "C" ESCAPE '')"},
  };
  for (const Case& c : searches) EXPECT_EQ(TranslateSql(c.sql, searched), c.server) << c.sql;

  // A book written before gbk_key sorts by the GB18030 bytes.
  Catalog old = catalog;
  old.gbkKey = false;
  EXPECT_EQ(TranslateSql("SELECT * FROM Goods ORDER BY Goods.sName_Gd DESC", old),
            R"(SELECT * FROM "Goods" ORDER BY convert_to("Goods"."sName_Gd", 'GB18030') DESC NULLS LAST)");
}

// A batch of keys becomes a parameter of a text that stays the same; anything else is left alone.
TEST(SqlTranslationTest, AKeyListBecomesTheTextsOneParameter) {
  struct Case {
    const char* sql;
    const char* lifted;  // nullptr: left alone
    const char* keys;
  } cases[] = {
      {R"(SELECT * FROM "Goods" WHERE "nID_Gd" = ANY('{1,22,-3}') ORDER BY 1)",
       R"(SELECT * FROM "Goods" WHERE "nID_Gd" = ANY($1) ORDER BY 1)", "{1,22,-3}"},
      {R"(SELECT * FROM "Goods" WHERE "nID_Gd" = ANY('{}'))", R"(SELECT * FROM "Goods" WHERE "nID_Gd" = ANY($1))",
       "{}"},
      {R"(SELECT * FROM "Goods" WHERE "nID_Gd" = ANY('{1}') OR "nSortID_Gd" = ANY('{2}'))", nullptr, ""},
      {R"(SELECT * FROM "Goods" WHERE "sCode_Gd" = ANY('{1,a}'))", nullptr, ""},
      {R"(SELECT * FROM "Goods" WHERE "sName_Gd" = '= ANY(''{1}'')')", nullptr, ""},
      {R"(SELECT * FROM "Goods" WHERE "nID_Gd" = ANY('{1,2')", nullptr, ""},
  };
  for (const Case& c : cases) {
    std::string sql = c.sql, found;
    EXPECT_EQ(ado::pg::LiftKeyList(sql, found), c.lifted != nullptr) << c.sql;
    EXPECT_EQ(sql, c.lifted ? c.lifted : c.sql);
    EXPECT_EQ(found, c.keys) << c.sql;
  }
}

}  // namespace
