// _Recordset writing: PutCollect converts to the field's type, Update writes the row by its key
// under the optimistic check, all values bound as parameters.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/afx/cstring.h"
#include "tests/platform/ado/ado_fixture.h"

namespace adotest {
namespace {

using ::testing::HasSubstr;

using RecordsetUpdateTest = BookTest;

// Each test changes rows through a recordset and then reads the table back with Stored, so the
// check does not rest on the recordset that wrote. The strings expected from Stored are in the
// form of SQL literals: text in quotes, numbers bare, and NULL as a word. A value can be refused
// at two points, by PutCollect while it is converted or by Update when the row is to be written,
// and Raised catches the error so that its code and description can be compared. Tests that need
// other column types or keys first create their own tables with ExecSql.
TEST_F(RecordsetUpdateTest, WritesInATransactionAreSeenByOthersAfterCommit) {
  _ConnectionPtr writer = Connect();
  _ConnectionPtr reader = Connect();
  writer->BeginTrans();
  _RecordsetPtr goods = Query(writer, "SELECT * FROM Goods WHERE nID_Gd=1");
  goods->PutCollect("deLowerStock_Gd", "1234.50");
  goods->PutCollect("deUpperStock_Gd", _variant_t::Null());
  EXPECT_EQ(goods->Update(), S_OK);
  // The row holds what the table now holds.
  const DECIMAL lower = goods->GetCollect("deLowerStock_Gd");
  EXPECT_EQ(static_cast<unsigned long long>(com::MagnitudeOf(lower)), 123450u);
  EXPECT_EQ(lower.scale, 2);
  EXPECT_TRUE(goods->GetCollect("deUpperStock_Gd").IsNull());
  goods->Close();

  EXPECT_EQ(static_cast<long>(Query(reader, "SELECT * FROM Goods WHERE nID_Gd=1")->GetCollect("deLowerStock_Gd")), 10)
      << "not visible before the commit";
  writer->CommitTrans();

  _RecordsetPtr seen = Query(reader, "SELECT * FROM Goods WHERE nID_Gd=1");
  const DECIMAL stored = seen->GetCollect("deLowerStock_Gd");
  EXPECT_EQ(static_cast<unsigned long long>(com::MagnitudeOf(stored)), 123450u);
  EXPECT_EQ(stored.scale, 2);
  EXPECT_TRUE(seen->GetCollect("deUpperStock_Gd").IsNull());
  EXPECT_EQ(Stored("SELECT deLowerStock_Gd FROM Goods WHERE nID_Gd=1"), "1234.5");
  EXPECT_EQ(Stored("SELECT sName_Gd FROM Goods WHERE nID_Gd=1"), "'Bolt'") << "unchanged fields stay";
}

TEST_F(RecordsetUpdateTest, ATextThatIsNoNumberIsRefusedByNumberFieldsAndNothingIsWritten) {
  _ConnectionPtr connection = Connect();
  _RecordsetPtr goods = Query(connection, "SELECT * FROM Goods WHERE nID_Gd=1");
  // The whole text has to be a number: "12x" is not read as 12, nor "1,000" as 1000, and an empty
  // text is refused instead of becoming 0 or NULL.
  for (const char* field : {"deLowerStock_Gd", "nID_Gd"})
    for (const char* text : {"abc", "", "1,000", "12x"}) {
      const auto e = Raised([&] { goods->PutCollect(field, text); });
      EXPECT_EQ(Code(e), 0x80020005u) << field << " " << text;
      EXPECT_THAT(Description(e), HasSubstr(field));
    }
  EXPECT_EQ(static_cast<long>(goods->GetCollect("deLowerStock_Gd")), 10) << "the refused value was not taken";
  // Nothing is pending here, as each PutCollect was refused. Update must still return without an
  // error and leave the 10 in place.
  goods->Update();
  goods->Close();
  EXPECT_EQ(Stored("SELECT deLowerStock_Gd FROM Goods WHERE nID_Gd=1"), "10");
}

TEST_F(RecordsetUpdateTest, PutCollectConvertsToTheFieldsType) {
  // Column x has no declared type and keeps the kind of value it is given: "abc" stays a text and
  // 2.5 a number. The key k is there because Update finds its row by it.
  ExecSql(path,
          "CREATE TABLE T (k INTEGER PRIMARY KEY, i INTEGER, r REAL, t TEXT, de DECIMAL(18,2), x);"
          "INSERT INTO T VALUES (1, 0, 0, '', 0, 0);");  // the empty text must be checked as a text, not NULL
  DECIMAL scaled;
  // This is 1234.50, that is 123450 with two decimals; the text field is expected to get it
  // without the trailing zero.
  com::MakeDecimal(123450, 2, false, scaled);
  // The expected values fix the rounding: 12.6 becomes 13 in the integer field, and the decimal
  // field rounds at its second place. 0.125 is exact as a double, so it is a true tie, and 0.13
  // shows that ties go away from zero; rounding to even would give 0.12.
  struct Case {
    const char* field;
    _variant_t value;
    const char* stored;
  } cases[] = {
      {"i", "42", "42"},         {"i", " -7 ", "-7"},       {"i", "12.6", "13"},
      {"r", "0.5", "0.5"},       {"t", 5, "'5'"},           {"t", scaled, "'1234.5'"},
      {"de", "7", "7"},          {"de", "1234.50", "1234.5"}, {"de", "1e3", "1000"},
      {"de", 0.125, "0.13"},     {"de", "0.004", "0"},      {"de", _variant_t::Null(), "NULL"},
      {"x", "abc", "'abc'"},     {"x", 2.5, "2.5"},
  };
  _ConnectionPtr connection = Connect();
  // All cases write the same single row, so a column starts from what the case before left in it.
  // The recordset is opened anew each time, which keeps the value it read equal to the one in the
  // table when Update compares them.
  for (const Case& c : cases) {
    _RecordsetPtr t = Query(connection, "SELECT * FROM T");
    t->PutCollect(c.field, c.value);
    t->Update();
    t->Close();
    EXPECT_EQ(Stored(std::string("SELECT ") + c.field + " FROM T"), c.stored) << c.field << " " << c.stored;
  }
}

// Texts at and beyond the limits of the decimal type: stored rounded once, never a crash.
TEST_F(RecordsetUpdateTest, NumberTextsBeyondTheDecimalLimitsAreRoundedOnce) {
  // The row starts at 5 because a start at 0 would hide a store that did nothing when 0 is the
  // expected result.
  ExecSql(path,
          "CREATE TABLE T (k INTEGER PRIMARY KEY, i INTEGER, r REAL, de DECIMAL(18,2));"
          "INSERT INTO T VALUES (1, 5, 5, 5);");
  // A DECIMAL has room for 28 decimals and most of these texts have more. Cut to 28 places first,
  // 0.00499...9 would turn into 0.005 and then into 0.01, and 2.499...9 into 2.5 and then 3;
  // rounding once gives 0 and 2. The REAL column keeps 1e-30, which a DECIMAL could not carry.
  struct Case {
    const char* field;
    const char* text;
    const char* stored;
  } cases[] = {
      {"de", "1e-30", "0"},
      {"de", "0.000000000000000000000000000000", "0"},
      {"de", "-1e-40", "0"},
      {"i", "1e-30", "0"},
      {"i", "0.000000000000000000000000000000", "0"},
      {"r", "1e-30", "1.0e-30"},
      {"de", "0.00499999999999999999999999999999", "0"},  // one rounding at scale 2: not 0.01
      {"de", "0.005", "0.01"},                              // half away from zero
      {"de", "-0.005", "-0.01"},
      {"i", "2.4999999999999999999999999999999", "2"},
  };
  _ConnectionPtr connection = Connect();
  for (const Case& c : cases) {
    _RecordsetPtr t = Query(connection, "SELECT * FROM T");
    t->PutCollect(c.field, c.text);
    t->Update();
    t->Close();
    EXPECT_EQ(Stored(std::string("SELECT ") + c.field + " FROM T"), c.stored) << c.field << " " << c.text;
  }
}

TEST_F(RecordsetUpdateTest, ALongBeyond32BitsIsRefusedWithTheConversionError) {
  _ConnectionPtr connection = Connect();
  _RecordsetPtr goods = Query(connection, "SELECT * FROM Goods WHERE nID_Gd=1");
  // The first two values lie just outside the 32-bit range on either side. 4294967297 is 2^32 + 1:
  // cut to 32 bits it would become 1 and be stored as if it were a good value.
  for (const long value : {2147483648L, -2147483649L, 4294967297L}) {
    const auto e = Raised([&] { goods->PutCollect("deLowerStock_Gd", value); });
    EXPECT_EQ(Code(e), 0x8002000Au) << value;
  }
  // The largest 32-bit value is still taken, on the same recordset that has just refused three
  // others.
  goods->PutCollect("deLowerStock_Gd", 2147483647L);
  goods->Update();
  goods->Close();
  EXPECT_EQ(Stored("SELECT deLowerStock_Gd FROM Goods WHERE nID_Gd=1"), "2147483647");
}

TEST_F(RecordsetUpdateTest, ChineseTextRoundTrip) {
  const CString name = GBK("不锈钢六角螺栓");
  _ConnectionPtr connection = Connect();
  _RecordsetPtr goods = Query(connection, "SELECT * FROM Goods WHERE nID_Gd=2");
  goods->PutCollect("sName_Gd", static_cast<const char*>(name));
  goods->Update();
  goods->Close();
  EXPECT_EQ(Stored("SELECT sName_Gd FROM Goods WHERE nID_Gd=2"), "'不锈钢六角螺栓'") << "UTF-8 in the file";
  // Opened again so that the name compared comes from the file and has been converted both ways,
  // instead of being the text put in above.
  goods->Open("SELECT * FROM Goods WHERE nID_Gd=2", connection, adOpenStatic, adLockOptimistic, adCmdText);
  EXPECT_EQ(CString(static_cast<const char*>(static_cast<_bstr_t>(goods->GetCollect("sName_Gd")))), name);
}

TEST_F(RecordsetUpdateTest, UpdateAfterAnotherWriterChangedTheRow) {
  struct Case {
    const char* other;  // what another connection does after our read
    bool refused;
    const char* lowerAfter;
  } cases[] = {
      {"UPDATE Goods SET deLowerStock_Gd = 11 WHERE nID_Gd = 1", true, "11"},
      {"DELETE FROM Goods WHERE nID_Gd = 1", true, "NULL"},
      // Only the changed fields are checked: a change of another field does not stand in the way.
      {"UPDATE Goods SET sSpec_Gd = 'M8' WHERE nID_Gd = 1", false, "20"},
  };
  for (const Case& c : cases) {
    // The table is built anew for each case, since the one before has changed or deleted the row.
    ExecSql(path, std::string("DROP TABLE Goods;") + kGoodsSchema);
    _ConnectionPtr connection = Connect();
    _RecordsetPtr goods = Query(connection, "SELECT * FROM Goods WHERE nID_Gd=1");
    // The other write falls between our read and our PutCollect. What counts is the value read
    // when the recordset was opened: it holds 10 and the table now has 11, so the first case is
    // refused although 11 was there before PutCollect.
    ExecSql(path, c.other);
    goods->PutCollect("deLowerStock_Gd", "20");
    if (c.refused) {
      const auto e = Raised([&] { goods->Update(); });
      EXPECT_EQ(Code(e), 0x80040E38u) << c.other;
      EXPECT_THAT(Description(e), HasSubstr("changed by another user since it was read")) << c.other;
      // Drops the refused 20, so that nothing is pending when the recordset is closed.
      goods->CancelUpdate();
    } else {
      goods->Update();
    }
    goods->Close();
    EXPECT_EQ(Stored("SELECT deLowerStock_Gd FROM Goods WHERE nID_Gd=1"), c.lowerAfter) << c.other;
  }
  // This looks at the table of the last case, which is still in place: the other connection's M8
  // and our 20 both stand in the same row.
  EXPECT_EQ(Stored("SELECT sSpec_Gd FROM Goods WHERE nID_Gd=1"), "'M8'");
}

TEST_F(RecordsetUpdateTest, MovingOffAChangedRowWritesIt) {
  _ConnectionPtr connection = Connect();
  _RecordsetPtr goods = Query(connection, "SELECT * FROM Goods ORDER BY nID_Gd");
  goods->PutCollect("sSpec_Gd", "M5");
  // There is no call of Update: leaving the row is what writes the pending "M5".
  goods->MoveNext();
  goods->PutCollect("sSpec_Gd", "lost");
  goods->Close();  // closing drops changes not written
  EXPECT_EQ(Stored("SELECT sSpec_Gd FROM Goods WHERE nID_Gd=1"), "'M5'");
  EXPECT_EQ(Stored("SELECT sSpec_Gd FROM Goods WHERE nID_Gd=2"), "NULL");
}

TEST_F(RecordsetUpdateTest, IdentifiersAreQuotedAndValuesBound) {
  ExecSql(path,
          "CREATE TABLE [Odd \"T\" x] ([k ey] INTEGER PRIMARY KEY, [v\"al] TEXT);"
          "INSERT INTO [Odd \"T\" x] VALUES (1, 'a');");
  const char* hostile = "x'); DROP TABLE Goods; --";
  _ConnectionPtr connection = Connect();
  _RecordsetPtr odd = Query(connection, "SELECT [k ey], [v\"al] FROM [Odd \"T\" x]");
  // PutCollect takes the bare column name, v"al, while the SQL text needs it in brackets. The
  // statement that Update builds has to quote it again.
  odd->PutCollect("v\"al", hostile);
  odd->Update();
  odd->Close();
  // The doubled quote belongs to the literal form Stored returns; the text in the table has a
  // single one, just as it was put in.
  EXPECT_EQ(Stored("SELECT [v\"al] FROM [Odd \"T\" x]"), "'x''); DROP TABLE Goods; --'");
  EXPECT_EQ(Stored("SELECT count(*) FROM Goods"), "3");
}

TEST_F(RecordsetUpdateTest, RowsThatCannotBeWritten) {
  ExecSql(path,
          "CREATE TABLE Loose (a TEXT, b TEXT); INSERT INTO Loose VALUES ('1', '2');"
          "CREATE TABLE [Sort] (nID_Sort INTEGER PRIMARY KEY, sName_Sort TEXT); INSERT INTO [Sort] VALUES (1, 'S');");
  _ConnectionPtr connection = Connect();
  struct Case {
    const char* sql;
    std::vector<const char*> fields;
    const char* description;
  } cases[] = {
      {"SELECT sName_Gd FROM Goods", {"sName_Gd"}, "key column \"nID_Gd\" of table \"Goods\" is not among"},
      {"SELECT * FROM Loose", {"a"}, "has no primary key"},
      {"SELECT nID_Gd, upper(sName_Gd) AS u FROM Goods", {"u"}, "no column of a table"},
      {"SELECT * FROM Goods, [Sort]", {"sName_Gd", "sName_Sort"}, "more than one table"},
  };
  // PutCollect stands outside Raised and so has to succeed in each case. The refusal comes with
  // Update, which needs one table and its key to address the row.
  for (const Case& c : cases) {
    _RecordsetPtr r = Query(connection, c.sql);
    for (const char* field : c.fields) r->PutCollect(field, "new");
    const auto e = Raised([&] { r->Update(); });
    EXPECT_EQ(Code(e), 0x80004005u) << c.sql;
    EXPECT_THAT(Description(e), HasSubstr(c.description)) << c.sql;
  }
  EXPECT_EQ(Stored("SELECT count(*) FROM Goods WHERE sName_Gd = 'new'"), "0");

  _RecordsetPtr readOnly(new _Recordset);
  readOnly->Open("SELECT * FROM Goods", connection, adOpenStatic, adLockReadOnly, adCmdText);
  EXPECT_EQ(Code(Raised([&] { readOnly->PutCollect("sName_Gd", "x"); })), 0x800A0CB3u);
  // WHERE 0 selects no rows, so there is no current row to change, and both calls must report the
  // same error.
  _RecordsetPtr empty = Query(connection, "SELECT * FROM Goods WHERE 0");
  EXPECT_EQ(Code(Raised([&] { empty->PutCollect("sName_Gd", "x"); })), 0x800A0BCDu);
  EXPECT_EQ(Code(Raised([&] { empty->Update(); })), 0x800A0BCDu);
}

}  // namespace
}  // namespace adotest
