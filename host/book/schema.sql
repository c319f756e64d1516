-- Account book schema. Texts are UTF-8; the data layer converts them to code page 936.
-- Names and specifications sort by the collation GBK, code page 936 order (pinyin order for the
-- common characters), which every connection to a book registers (platform/ado/collations.h).
-- The decimal columns keep the declared type DECIMAL(18,2): the data layer takes the scale of
-- a decimal value from it.

-- Settings of the book; "DataName" names the application, "DataVer" holds the data version.
-- Keys are not unique: a reader takes the first row of a key.
CREATE TABLE System (
  sKey_Sys   TEXT,
  sValue_Sys TEXT
);

-- Rights of the operators, one row per operator and right; duplicates are allowed.
CREATE TABLE Purview (
  nOpID_Pur INTEGER,
  nType_Pur INTEGER
);

-- Goods categories. The grade code places a category: the root has the empty code and each
-- level below adds two characters to the code of its parent.
CREATE TABLE [Sort] (
  nID_Sort    INTEGER PRIMARY KEY,
  sName_Sort  TEXT,
  sGrade_Sort TEXT
);

CREATE TABLE Goods (
  nID_Gd          INTEGER PRIMARY KEY,
  nSortID_Gd      INTEGER,
  sCode_Gd        TEXT,
  sName_Gd        TEXT COLLATE GBK,
  sSpec_Gd        TEXT COLLATE GBK,
  sUnit_Gd        TEXT,
  deInPrice_Gd    DECIMAL(18,2),
  deOutPrice_Gd   DECIMAL(18,2),
  deLowerStock_Gd DECIMAL(18,2),
  deUpperStock_Gd DECIMAL(18,2)
);

-- The category tree finds the root by its empty code and walks the rest in code order.
CREATE INDEX Sort_Grade ON [Sort] (sGrade_Sort);
-- A branch is found by its code prefix (sGrade_Sort LIKE 'code%'). LIKE ignores the case of ASCII
-- letters, so the engine turns the prefix into a range only on an index that does too.
CREATE INDEX Sort_GradePrefix ON [Sort] (sGrade_Sort COLLATE NOCASE);
-- The goods of a branch join on the category; the goods list orders by code, name or
-- specification (the last two indexes take the columns' collation GBK), goods of equal keys by
-- id. The list reads its ids in that order from the index alone: it holds the id and the
-- category the branch's join needs, and the code order (the list's first) also the name and
-- the specification that a keyword search looks into. A branch's goods are found by their
-- categories with their codes, to be sorted by code without reading their rows; the index holds
-- no column of the collation GBK, so that a tool without it still counts the goods and finds
-- them by category.
CREATE INDEX Goods_SortID ON Goods (nSortID_Gd, sCode_Gd);
CREATE INDEX Goods_Code ON Goods (sCode_Gd, nID_Gd, nSortID_Gd, sName_Gd, sSpec_Gd);
CREATE INDEX Goods_Name ON Goods (sName_Gd, nID_Gd, nSortID_Gd);
CREATE INDEX Goods_Spec ON Goods (sSpec_Gd, nID_Gd, nSortID_Gd);
