// _Recordset reading: the snapshot and its cursor, field values by declared type, the errors of
// reading.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

#include "platform/afx/cstring.h"
#include "platform/afx/variant_text.h"
#include "tests/platform/ado/ado_fixture.h"

namespace adotest {
namespace {

using ::testing::HasSubstr;

using RecordsetReadTest = BookTest;

// The three parts of a decimal are held separately, so that a failing check shows whether
// magnitude, scale or sign is wrong.
struct DecimalSeen {
  com::Magnitude magnitude;
  int scale;
  bool negative;
};

DecimalSeen Seen(const _variant_t& v) {
  // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
  // function that returns one.
  EXPECT_EQ(v.vt, VT_DECIMAL);
  const DECIMAL& d = v.DecimalValue();
  return {com::MagnitudeOf(d), d.scale, d.sign != 0};
}

TEST_F(RecordsetReadTest, RecordCountAndEndOverNoneOneAndManyRows) {
  struct Case {
    const char* sql;
    long rows;
  } cases[] = {{"SELECT * FROM Goods WHERE nID_Gd > 99", 0},
               {"SELECT * FROM Goods WHERE nID_Gd = 2", 1},
               {"SELECT * FROM Goods ORDER BY nID_Gd", 3}};
  _ConnectionPtr connection = Connect();
  for (const Case& c : cases) {
    _RecordsetPtr goods = Query(connection, c.sql);
    EXPECT_EQ(goods->GetState(), adStateOpen);
    EXPECT_EQ(goods->GetRecordCount(), c.rows) << c.sql;
    long seen = 0;
    for (; !goods->GetadoEOF(); goods->MoveNext()) {
      // The one-row query selects the row with key 2. In the ordered full query the keys are 1, 2
      // and 3, which is the number of rows seen so far plus one.
      EXPECT_EQ(static_cast<long>(goods->GetCollect("nID_Gd")), c.rows == 1 ? 2 : seen + 1);
      ++seen;
    }
    EXPECT_EQ(seen, c.rows) << c.sql;
    EXPECT_EQ(goods->GetadoEOF(), VARIANT_TRUE);
    // The end is a position the cursor may reach but not pass: the loop's last MoveNext arrives
    // there, and one more raises.
    EXPECT_EQ(Code(Raised([&] { goods->MoveNext(); })), 0x800A0BCDu);
    if (c.rows) {
      // Being at the end is not final, since MoveFirst goes back to the first row. With no rows
      // there is nothing to go back to, and the same call raises.
      goods->MoveFirst();
      EXPECT_FALSE(goods->IsEOF());
    } else {
      EXPECT_EQ(Code(Raised([&] { goods->MoveFirst(); })), 0x800A0BCDu);
    }
    goods->Close();
    EXPECT_EQ(goods->GetState(), adStateClosed);
  }
}

// One recordset opened query after query, as the module's shared one is, reads each query's rows
// alone: a small query after a large one, none after many, and one larger than what is kept.
TEST_F(RecordsetReadTest, AReopenedRecordsetReadsEachQuerysRowsAlone) {
  _ConnectionPtr connection = Connect();
  _RecordsetPtr set;
  ASSERT_EQ(set.CreateInstance("ADODB.Recordset"), S_OK);
  // The sizes go up and down on purpose: 3000 rows, one, none, 60,000 rows of 50-character texts,
  // then one again. Rows or text left over from an earlier query would show in the count or in the
  // last text.
  struct Case {
    const char* sql;
    long rows;
    const char* lastText;
  } cases[] = {
      {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
       " SELECT i, 'row ' || i AS t FROM n", 3000, "row 3000"},
      {"SELECT 7 AS i, 'seven' AS t", 1, "seven"},
      {"SELECT 1 AS i, 'x' AS t WHERE 0", 0, nullptr},
      {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000)"
       " SELECT i, printf('%050d', i) AS t FROM n", 60000, "00000000000000000000000000000000000000000000060000"},
      {"SELECT 8 AS i, 'eight' AS t", 1, "eight"},
  };
  for (const Case& c : cases) {
    set->Open(c.sql, connection.GetInterfacePtr(), adOpenStatic, adLockOptimistic, adCmdText);
    ASSERT_EQ(set->GetRecordCount(), c.rows) << c.sql;
    std::string last;
    for (; !set->IsEOF(); set->MoveNext()) last = VariantText(set->GetCollect("t")).str();
    // The query without rows never enters the loop, so there is no last text to compare.
    if (c.lastText) {
      EXPECT_EQ(last, c.lastText) << c.sql;
    }
    // Close has to come before the next round, because Open on an open recordset is refused.
    set->Close();
  }
}

// Texts of every length up to past the longest copied in fixed moves come back byte for byte.
TEST_F(RecordsetReadTest, TextsOfEveryLengthReadBackWhole) {
  // Row i takes i characters from offset i % 7, so neighbouring rows start at different letters
  // and a text mixed up with its neighbour is noticed. SQL counts from 1, hence the 1 + in the
  // query. At i = 60 the text would run past the 62 characters of the pattern; SQLite's substr and
  // std::string's both cut it to 58.
  const std::string pattern = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  _ConnectionPtr connection = Connect();
  _RecordsetPtr set = Query(connection,
                            ("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 60)"
                             " SELECT i, substr('" + pattern + "', 1 + i % 7, i) AS t FROM n")
                                .c_str());
  ASSERT_EQ(set->GetRecordCount(), 61);
  for (long length = 0; !set->IsEOF(); set->MoveNext(), ++length)
    EXPECT_EQ(VariantText(set->GetCollect("t")).str(), pattern.substr(static_cast<size_t>(length % 7), static_cast<size_t>(length)))
        << length;
}

TEST_F(RecordsetReadTest, TheSnapshotIsFinishedWhenOpenReturns) {
  _ConnectionPtr connection = Connect();
  _RecordsetPtr goods = Query(connection, "SELECT * FROM Goods ORDER BY nID_Gd");
  // A writer may take the file while the rows are held: no statement keeps a read lock.
  ExecSql(path, "BEGIN EXCLUSIVE; DELETE FROM Goods; COMMIT;");
  // The table is empty by now, yet the count and the second row still come from the copy made by
  // Open. ExecSql sets no busy timeout, so a lock in its way would have made it throw at once.
  EXPECT_EQ(goods->GetRecordCount(), 3);
  goods->MoveNext();
  EXPECT_EQ(goods->GetCollect("sName_Gd").TextValue().Utf8(), "Nut");
}

// Open carries out the statement although there are no rows to hold. Code that passes such a
// statement must not read or close the recordset afterwards, as both raise on a closed one.
TEST_F(RecordsetReadTest, AStatementWithoutColumnsRunsAndLeavesTheRecordsetClosed) {
  _ConnectionPtr connection = Connect();
  _RecordsetPtr recordset = Query(connection, "UPDATE Goods SET sSpec_Gd = 'Z' WHERE nID_Gd = 3");
  EXPECT_EQ(recordset->GetState(), adStateClosed);
  EXPECT_EQ(Stored("SELECT sSpec_Gd FROM Goods WHERE nID_Gd = 3"), "'Z'");
}

TEST_F(RecordsetReadTest, DecimalColumnsGiveTheirScaleWhateverWasStored) {
  // The declared types give these columns numeric affinity: SQLite keeps 7 as an integer and
  // 1234.5 as a double. Reading has to bring either form to the declared scale, so 7 becomes 700
  // at scale 2 and 1234.6 becomes 1235 at scale 0.
  ExecSql(path,
          "CREATE TABLE Price (n INTEGER PRIMARY KEY, de DECIMAL(18,2), de4 NUMERIC (10, 4), de0 DECIMAL(9));"
          "INSERT INTO Price VALUES (1, 1234.5, 1234.5, 1234.6), (2, 7, 7, 7), (3, -2.345, -2.345, -2.6),"
          " (4, 2.675, 0.00005, 8);");
  struct Case {
    int row;
    const char* field;
    com::Magnitude magnitude;
    int scale;
    bool negative;
  } cases[] = {
      {1, "de", 123450, 2, false},  // stored as a double
      {2, "de", 700, 2, false},     // stored as an integer
      {3, "de", 235, 2, true},      // the double of -2.345 lies a little beyond it
      {4, "de", 267, 2, false},     // and that of 2.675 a little below: rounded as stored
      {1, "de4", 12345000, 4, false},
      {3, "de4", 23450, 4, true},
      {4, "de4", 1, 4, false},      // 0.00005 is held as 5.0000000000000002e-05
      {1, "de0", 1235, 0, false},   // DECIMAL(p) has scale 0
      {2, "de0", 7, 0, false},
      {3, "de0", 3, 0, true},
  };
  _ConnectionPtr connection = Connect();
  _RecordsetPtr prices = Query(connection, "SELECT * FROM Price ORDER BY n");
  for (const Case& c : cases) {
    // Each case starts again from the first row, so the cases can stand in any order. Rows are
    // numbered from 1 and match n because the query sorts by it.
    prices->MoveFirst();
    for (int row = 1; row < c.row; ++row) prices->MoveNext();
    const DecimalSeen d = Seen(prices->GetCollect(c.field));
    EXPECT_EQ(static_cast<unsigned long long>(d.magnitude), static_cast<unsigned long long>(c.magnitude))
        << "row " << c.row << " " << c.field;
    EXPECT_EQ(d.scale, c.scale) << "row " << c.row << " " << c.field;
    EXPECT_EQ(d.negative, c.negative) << "row " << c.row << " " << c.field;
  }
}

TEST_F(RecordsetReadTest, ValuesByStorageClass) {
  // The two large integers lie on either side of the 32-bit limit: -2147483648 still fits and
  // reads as VT_I4, while 2147483648 needs VT_I8. The stored value decides this, as both columns
  // are declared INTEGER.
  ExecSql(path,
          "CREATE TABLE V (i INTEGER, big INTEGER, r REAL, t TEXT, n NUMERIC, x);"
          "INSERT INTO V VALUES (-2147483648, 2147483648, 0.25, '12', 5, NULL);");
  _ConnectionPtr connection = Connect();
  // The column e is an expression and has no declared type, so its value is read as the number
  // SQLite computed.
  _RecordsetPtr v = Query(connection, "SELECT i, big, r, t, n, x, i + 1 AS e FROM V");
  EXPECT_EQ(v->GetCollect("i").vt, VT_I4);
  // The lowest int is written as a subtraction because 2147483648, without its minus sign, does
  // not fit an int.
  EXPECT_EQ(static_cast<long>(v->GetCollect("i")), -2147483647 - 1);
  EXPECT_EQ(v->GetCollect("big").vt, VT_I8);
  EXPECT_EQ(v->GetCollect("big").ToInt64(), 2147483648LL);
  EXPECT_EQ(v->GetCollect("r").vt, VT_R8);
  EXPECT_EQ(static_cast<double>(v->GetCollect("r")), 0.25);
  EXPECT_EQ(v->GetCollect("t").vt, VT_BSTR) << "a text stays a text in a text column";
  EXPECT_EQ(v->GetCollect("n").vt, VT_I4);
  EXPECT_EQ(v->GetCollect("x").vt, VT_NULL);
  EXPECT_EQ(static_cast<long>(v->GetCollect("e")), -2147483647);
  // Field names without regard to letter case; ordinals from 0.
  EXPECT_EQ(static_cast<double>(v->GetCollect("R")), 0.25);
  EXPECT_EQ(static_cast<double>(v->GetCollect(2)), 0.25);
}

TEST_F(RecordsetReadTest, NullReadAsANumberRaises) {
  _ConnectionPtr connection = Connect();
  _RecordsetPtr goods = Query(connection, "SELECT * FROM Goods WHERE nID_Gd=2");
  // Reading NULL succeeds and gives a null variant; only the conversion to a number raises. A
  // caller must test IsNull first, for NULL does not turn into 0.
  const _variant_t lower = goods->GetCollect("deLowerStock_Gd");
  EXPECT_TRUE(lower.IsNull());
  EXPECT_EQ(Code(Raised([&] { (void)static_cast<long>(lower); })), 0x80020005u);
  EXPECT_EQ(Code(Raised([&] { (void)static_cast<long>(goods->GetCollect("sSpec_Gd")); })), 0x80020005u);
}

TEST_F(RecordsetReadTest, ATextThatIsNoNumberInADecimalColumnRaisesOnReading) {
  // SQLite cannot read a number with a thousands comma, so it stores this as text even in a
  // DECIMAL column. The query opens normally, and the error comes only when that field is read.
  ExecSql(path, "UPDATE Goods SET deUpperStock_Gd = '1,234.50' WHERE nID_Gd = 3");
  _ConnectionPtr connection = Connect();
  _RecordsetPtr goods = Query(connection, "SELECT * FROM Goods WHERE nID_Gd=3");
  const auto e = Raised([&] { goods->GetCollect("deUpperStock_Gd"); });
  EXPECT_EQ(Code(e), 0x80020005u);
  EXPECT_THAT(Description(e), HasSubstr("1,234.50"));
  EXPECT_EQ(goods->GetCollect("sName_Gd").TextValue().Utf8(), "Washer") << "other fields still read";
}

TEST_F(RecordsetReadTest, ErrorsOfOpeningAndReading) {
  _ConnectionPtr connection = Connect();
  _RecordsetPtr recordset(new _Recordset);
  struct Case {
    const char* sql;
    DWORD code;
    const char* description;
  } cases[] = {
      {"SELECT * FROM [Nothing] WHERE 1=0", 0x80040E37u, "no such table: Nothing"},
      {"SELECT nNothing FROM Goods", 0x80040E14u, "no such column: nNothing"},
      {"SELEC * FROM Goods", 0x80040E14u, "syntax error"},
      {"SELECT 1; SELECT 2", 0x80040E14u, "more than one statement"},
      {"  ", 0x80040E0Cu, "no statement"},
  };
  // One recordset goes through these failures in turn, so each failed Open must leave it closed
  // for the next. An unknown table has a code of its own, while an unknown column and a syntax
  // error share one.
  for (const Case& c : cases) {
    const auto e = Raised([&] { recordset->Open(c.sql, connection, adOpenStatic, adLockOptimistic, adCmdText); });
    EXPECT_EQ(Code(e), c.code) << c.sql;
    EXPECT_THAT(Description(e), HasSubstr(c.description)) << c.sql;
    EXPECT_EQ(recordset->GetState(), adStateClosed) << c.sql;
  }

  // Semicolons and comments after the one statement are no further statement.
  for (const char* sql : {"SELECT * FROM Goods WHERE nID_Gd=1 -- one row", "SELECT * FROM Goods WHERE nID_Gd=1; -- one",
                          "SELECT * FROM Goods WHERE nID_Gd=1 ; /* one\n row */ ;\n"}) {
    recordset->Open(sql, connection, adOpenStatic, adLockOptimistic, adCmdText);
    EXPECT_EQ(recordset->GetRecordCount(), 1) << sql;
    recordset->Close();
  }
  recordset->Open("SELECT * FROM Goods WHERE nID_Gd=1", connection, adOpenStatic, adLockOptimistic, adCmdText);
  // The refused Open must leave the rows already held in place; the reads below still work on the
  // Goods row.
  EXPECT_EQ(Code(Raised([&] { recordset->Open("SELECT 1", connection, adOpenStatic, adLockOptimistic, adCmdText); })),
            0x800A0E79u);
  const auto unknown = Raised([&] { recordset->GetCollect("sNothing_Gd"); });
  EXPECT_EQ(Code(unknown), 0x800A0CC1u);
  EXPECT_THAT(Description(unknown), HasSubstr("sNothing_Gd"));
  // Goods has five columns with ordinals 0 to 4, so 5 is the first one out of range.
  EXPECT_EQ(Code(Raised([&] { recordset->GetCollect(5L); })), 0x800A0CC1u);
  // The query gave one row, so this step reaches the end, where even a known field has no value to
  // give.
  recordset->MoveNext();
  const auto atEnd = Raised([&] { recordset->GetCollect("sName_Gd"); });
  EXPECT_EQ(Code(atEnd), 0x800A0BCDu);
  EXPECT_THAT(Description(atEnd), HasSubstr("no current row"));
  recordset->Close();

  for (auto use : {+[](_Recordset& r) { r.GetadoEOF(); }, +[](_Recordset& r) { r.GetCollect("sName_Gd"); },
                   +[](_Recordset& r) { r.MoveNext(); }, +[](_Recordset& r) { r.Close(); }})
    EXPECT_EQ(Code(Raised([&] { use(*recordset); })), 0x800A0E78u);

  // A null connection pointer and a closed connection are refused with the same code.
  _ConnectionPtr none;
  EXPECT_EQ(Code(Raised([&] { recordset->Open("SELECT 1", none, adOpenStatic, adLockOptimistic, adCmdText); })),
            0x800A0E7Du);
  connection->Close();
  EXPECT_EQ(
      Code(Raised([&] { recordset->Open("SELECT 1", connection, adOpenStatic, adLockOptimistic, adCmdText); })),
      0x800A0E7Du);
}

// Reading a text field by ordinal without a variant gives what the variant narrows to, and
// declines every value that is no text of a text field, leaving the caller's string alone.
TEST_F(RecordsetReadTest, TextsReadByOrdinalAreTheVariantsTexts) {
  // Affinity changes some of these on the way in: '1.5' and '9' are stored as numbers, while 'x'
  // stays a text in the decimal column. GetCollectText must decline that cell too, since the
  // field's declared type counts as well as what is stored.
  ExecSql(path,
          "CREATE TABLE W (t TEXT, d DECIMAL(18,2), i INTEGER);"
          "INSERT INTO W VALUES ('螺栓（镀锌）', '1.5', 7), ('货😀', NULL, NULL), ('', 2, 3), (NULL, 'x', '9');");
  _ConnectionPtr connection = Connect();
  _RecordsetPtr w = Query(connection, "SELECT t, d, i FROM W");
  const long t = w->GetFieldOrdinal("T"), d = w->GetFieldOrdinal("d"), i = w->GetFieldOrdinal("i");
  EXPECT_EQ(t, 0);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(i, 2);
  const std::vector<const char*> texts = {"螺栓（镀锌）", "货😀", "", nullptr};
  for (const char* expected : texts) {
    std::string got = "untouched";
    const bool isText = w->GetCollectText(t, got);
    // False is no error here. It tells the caller to read the field with GetCollect instead, and
    // the string passed in keeps its old content.
    EXPECT_EQ(isText, expected != nullptr);
    if (expected) {
      EXPECT_EQ(got, VariantText(w->GetCollect(t)).str());
      // The second text holds a character that code page 936 lacks, so the expected value comes
      // from the same lossy conversion and not from a literal.
      EXPECT_EQ(got, CString::FromUtf8Lossy(expected).str());
    } else {
      EXPECT_EQ(got, "untouched") << "NULL is read with GetCollect";
    }
    std::string other = "untouched";
    EXPECT_FALSE(w->GetCollectText(d, other)) << "a decimal field, whatever it stores";
    EXPECT_FALSE(w->GetCollectText(i, other)) << "an integer field";
    EXPECT_EQ(other, "untouched");
    // The row read in one call reads each field as the single reads do.
    FieldRead row[4];
    std::string texts[3] = {"untouched", "untouched", "untouched"};
    // The last two entries name the same integer field. The third asks for it as a text and is
    // declined; the fourth has no text target and is read as a number.
    row[0].ordinal = t, row[1].ordinal = d, row[2].ordinal = i, row[3].ordinal = i;
    for (int f = 0; f < 3; ++f) row[f].text = &texts[f];
    for (FieldRead& f : row) f.number = -5;
    // The decimal entry makes the whole call return false, but it does not stop the others: the
    // entries before and after it are still read, and each one's read flag tells which.
    EXPECT_FALSE(w->GetCollectRow(row, 4)) << "a decimal field is never read so";
    EXPECT_EQ(row[0].read, isText);
    // With a count of 1 only the text entry is considered, so the result is that entry's own.
    EXPECT_EQ(w->GetCollectRow(row, 1), isText) << "true when every field was read";
    EXPECT_EQ(texts[0], isText ? got : "untouched");
    EXPECT_FALSE(row[1].read || row[2].read);
    EXPECT_EQ(texts[1] + texts[2], "untoucheduntouched");
    int number = -5;
    EXPECT_EQ(row[3].read, w->GetCollectInt(i, number));
    // In the row where the integer is NULL neither way of reading writes anything, and both
    // numbers stay at -5.
    EXPECT_EQ(row[3].number, number);
    w->MoveNext();
  }
  w->Close();

  // A pending change is what the field holds.
  _RecordsetPtr goods = Query(connection, "SELECT * FROM Goods WHERE nID_Gd=1");
  const long name = goods->GetFieldOrdinal("sName_Gd");
  // There is no Update after this, so the new name exists only in the recordset; the read by
  // ordinal must see it and not the stored 'Bolt'.
  goods->PutCollect("sName_Gd", _variant_t(GBK("新名").GetString()));
  std::string got;
  ASSERT_TRUE(goods->GetCollectText(name, got));
  EXPECT_EQ(got, GBK("新名").str());
  goods->CancelUpdate();

  EXPECT_EQ(Code(Raised([&] { goods->GetFieldOrdinal("sNothing_Gd"); })), 0x800A0CC1u);
  // An ordinal outside the fields raises, on either side of the range, where a value of the wrong
  // kind merely returns false.
  EXPECT_EQ(Code(Raised([&] { goods->GetCollectText(99, got); })), 0x800A0CC1u);
  EXPECT_EQ(Code(Raised([&] { goods->GetCollectText(-1, got); })), 0x800A0CC1u);
  goods->MoveNext();
  EXPECT_EQ(Code(Raised([&] { goods->GetCollectText(name, got); })), 0x800A0BCDu);
  goods->Close();
  EXPECT_EQ(Code(Raised([&] { goods->GetCollectText(name, got); })), 0x800A0E78u);
  EXPECT_EQ(Code(Raised([&] { goods->GetFieldOrdinal("sName_Gd"); })), 0x800A0E78u);
}

// Reading an integer field by ordinal without a variant gives the number the variant converts to,
// and declines NULL, numbers beyond an int, decimals and texts, leaving the caller's value alone.
TEST_F(RecordsetReadTest, IntegersReadByOrdinalAreTheVariantsNumbers) {
  // The text '9' becomes the integer 9 through the column's affinity and is therefore read. The
  // fourth row is one above the largest int and must be declined, not cut down to 32 bits.
  ExecSql(path,
          "CREATE TABLE N (i INTEGER, d DECIMAL(18,2), t TEXT);"
          "INSERT INTO N VALUES (7, 4, '5'), (-2147483648, NULL, 'x'), (2147483647, 1.5, NULL),"
          " (2147483648, 2, '6'), (NULL, 3, '7'), ('9', 0, '8');");
  _ConnectionPtr connection = Connect();
  _RecordsetPtr n = Query(connection, "SELECT i, d, t FROM N");
  const long i = n->GetFieldOrdinal("i"), d = n->GetFieldOrdinal("d"), t = n->GetFieldOrdinal("t");
  const std::vector<std::optional<int>> expected = {7, -2147483647 - 1, 2147483647, std::nullopt, std::nullopt, 9};
  for (const std::optional<int>& want : expected) {
    int got = 12345;
    EXPECT_EQ(n->GetCollectInt(i, got), want.has_value());
    if (want) {
      EXPECT_EQ(got, *want);
      // Where the direct read succeeds it has to agree with the longer way through a variant.
      EXPECT_EQ(got, static_cast<long>(n->GetCollect(i)));
    } else {
      EXPECT_EQ(got, 12345);
    }
    int other = 12345;
    EXPECT_FALSE(n->GetCollectInt(d, other)) << "a decimal field, whatever it stores";
    EXPECT_FALSE(n->GetCollectInt(t, other)) << "a text field";
    EXPECT_EQ(other, 12345);
    n->MoveNext();
  }
  int got = 0;
  EXPECT_EQ(Code(Raised([&] { n->GetCollectInt(i, got); })), 0x800A0BCDu);
  // The cursor is still at the end here, so a wrong ordinal is reported ahead of the missing row.
  EXPECT_EQ(Code(Raised([&] { n->GetCollectInt(99, got); })), 0x800A0CC1u);
  n->Close();
  EXPECT_EQ(Code(Raised([&] { n->GetCollectInt(i, got); })), 0x800A0E78u);
}

TEST_F(RecordsetReadTest, ChineseTextReadsBackAsTheModulesText) {
  ExecSql(path, "UPDATE Goods SET sName_Gd = '螺栓（镀锌）' WHERE nID_Gd = 1");  // UTF-8 in the file
  _ConnectionPtr connection = Connect();
  _RecordsetPtr goods = Query(connection, "SELECT sName_Gd FROM Goods WHERE nID_Gd=1");
  // The temporary _bstr_t owns the characters and lives only to the end of this statement, so the
  // CString has to take its copy here; a plain pointer kept from it would dangle.
  const CString name = static_cast<const char*>(static_cast<_bstr_t>(goods->GetCollect("sName_Gd")));
  EXPECT_EQ(name, GBK("螺栓（镀锌）"));
  // The same six characters take 18 bytes in the file's UTF-8, so a length of 12 shows that the
  // text was converted.
  EXPECT_EQ(name.GetLength(), 12) << "six two-byte characters of code page 936";
}

}  // namespace
}  // namespace adotest
