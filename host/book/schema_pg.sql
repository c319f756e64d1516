-- Account book schema on a PostgreSQL server: the tables, columns, keys and indexes of
-- schema.sql. Names are quoted and keep the case in which the module's SQL writes them (the data
-- layer quotes the names of every SQL text it sends in the same way). The database is UTF-8; the
-- data layer converts texts to and from code page 936 as it does for the embedded book.
-- Decimals are exact NUMERIC(18,2); integers are 64 bits, as on the embedded book.

-- Names and specifications sort in code page 936 order, as on the embedded book. The server has
-- no such collation: "GBK" compares as "C" does (code points) and marks the columns whose
-- ordering the data layer carries over as an ordering by their code page 936 bytes.
CREATE COLLATION "GBK" FROM "C";

-- Settings of the book; "DataName" names the application, "DataVer" holds the data version.
-- Keys are not unique: a reader takes the first row of a key.
CREATE TABLE "System" (
  "sKey_Sys"   text,
  "sValue_Sys" text
);

-- Rights of the operators, one row per operator and right; duplicates are allowed.
CREATE TABLE "Purview" (
  "nOpID_Pur" bigint,
  "nType_Pur" bigint
);

-- Goods categories. The grade code places a category: the root has the empty code and each
-- level below adds two characters to the code of its parent. An insert without an id gets the
-- largest id in use plus one, as on the embedded book (a trigger of pg_schema_mend.cpp).
CREATE TABLE "Sort" (
  "nID_Sort"    bigint PRIMARY KEY,
  "sName_Sort"  text,
  "sGrade_Sort" text
);

CREATE TABLE "Goods" (
  "nID_Gd"          bigint PRIMARY KEY,
  "nSortID_Gd"      bigint,
  "sCode_Gd"        text,
  "sName_Gd"        text COLLATE "GBK",
  "sSpec_Gd"        text COLLATE "GBK",
  "sUnit_Gd"        text,
  "deInPrice_Gd"    numeric(18,2),
  "deOutPrice_Gd"   numeric(18,2),
  "deLowerStock_Gd" numeric(18,2),
  "deUpperStock_Gd" numeric(18,2)
);

-- The category tree finds the root by its empty code and walks the rest in code order.
CREATE INDEX "Sort_Grade" ON "Sort" ("sGrade_Sort");
-- A branch is found by its code prefix (sGrade_Sort LIKE 'code%', carried over as an ILIKE):
-- an index of the pattern operator class serves such a prefix whatever the database's locale.
CREATE INDEX "Sort_GradePrefix" ON "Sort" ("sGrade_Sort" text_pattern_ops);
-- The goods of a branch join on the category. The indexes of the goods list's orders and
-- keyword searches come with the rest of pg_schema_mend.cpp, which also brings older books up
-- to date.
CREATE INDEX "Goods_SortID" ON "Goods" ("nSortID_Gd");
