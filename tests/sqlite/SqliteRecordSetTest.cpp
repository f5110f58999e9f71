// Walking a result and reading its columns.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <cstring>
#include "SqliteTestSupport.h"

using namespace sqlitetest;

namespace {

// Reads query results through CSqliteRecordSet and pins down its cursor rules. Executing a query
// already performs the first step, so getters work at once and the first NextRow merely reports
// that row; later calls step on. Execute returns a pointer that has to be given back with Release,
// while ExecuteQuery returns a value whose copies share one statement and one position. When that
// statement ends through Finalize or a failing step, the getters have nothing to read and return
// their defaults or null. Bad column requests leave their error in the slot behind lastError().
class SqliteRecordSetTest : public OpenDatabaseTest {
protected:
  int rowsOfT() const override { return 2; }
  const char* schema() const override {
    return "create table v(i integer, txt text, r real, n, b blob);"
           "insert into v values(7, '12abc', 2.5, null, x'0102')";
  }
};

TEST_F(SqliteRecordSetTest, NextRowReportsTheFirstStepThenWalksOnAndStaysAtTheEnd) {
  CSqliteRecordSet* rs = db->Execute("select name from t order by id");
  ASSERT_NE(rs, nullptr);
  // CursorMoved tells the row fetched by Execute from one the caller has asked for: it turns true
  // with the first NextRow, although the row is still name1.
  EXPECT_FALSE(rs->CursorMoved());
  EXPECT_STREQ(rs->GetAsString(0), "name1") << "getters read the first row before NextRow";
  EXPECT_TRUE(rs->NextRow());
  EXPECT_TRUE(rs->CursorMoved());
  EXPECT_STREQ(rs->GetAsString(0), "name1");
  EXPECT_TRUE(rs->NextRow());
  EXPECT_STREQ(rs->GetAsString(0), "name2");
  EXPECT_FALSE(rs->NextRow());
  EXPECT_TRUE(rs->Eof());
  // SQLite itself would restart a finished statement on the next step, so the record set has to
  // remember the end and refuse.
  EXPECT_FALSE(rs->NextRow()) << "a finished cursor must not start the query again";
  EXPECT_STREQ(rs->GetSQL(), "select name from t order by id");
  rs->Release();
}

// Text converts by its leading number, so '12abc' reads as 12, and 2.5 loses its fraction as an
// integer. For the null column each getter must give back the default it was passed.
TEST_F(SqliteRecordSetTest, GettersConvertLikeSqliteAndGiveTheDefaultForNull) {
  CSqliteRecordSet rs = db->ExecuteQuery("select i, txt, r, n, b from v");
  ASSERT_TRUE(rs.IsOk());
  struct Case {
    int column;
    int type;
    int asInt;  // GetInt with default -1
    double asDouble;  // GetDouble with default -1
    const char* asString;  // GetString with default "dflt"
    bool isNull;
  } cases[] = {
      {0, SQLITE_INTEGER, 7, 7.0, "7", false},
      {1, SQLITE_TEXT, 12, 12.0, "12abc", false},
      {2, SQLITE_FLOAT, 2, 2.5, "2.5", false},
      {3, SQLITE_NULL, -1, -1.0, "dflt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    // The type is asked before the converting getters, because SQLite leaves a column's type
    // undefined once its value has been converted.
    EXPECT_EQ(rs.GetColumnType(c.column), c.type);
    EXPECT_EQ(rs.GetInt(c.column, -1), c.asInt);
    EXPECT_EQ(rs.GetInt64(c.column, -1), c.asInt);
    EXPECT_DOUBLE_EQ(rs.GetDouble(c.column, -1), c.asDouble);
    EXPECT_STREQ(rs.GetString(c.column, "dflt"), c.asString);
    EXPECT_EQ(rs.IsNull(c.column), c.isNull);
  }
  // This getter takes no default, so SQL null comes back as a null pointer and callers have to
  // check for it.
  EXPECT_EQ(rs.GetAsString(3), nullptr);
  EXPECT_TRUE(rs.GetBool(0));
  EXPECT_FALSE(rs.GetBool(3));
  int length = 0;
  const unsigned char* bytes = rs.GetBlob(4, length);
  // An assertion that stops the test, because the next lines read two bytes through the pointer.
  ASSERT_EQ(length, 2);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 2);
  EXPECT_EQ(rs.GetColumnType(4), SQLITE_BLOB);
}

TEST_F(SqliteRecordSetTest, ColumnsByNameAndUnknownColumnsReadAsNull) {
  CSqliteRecordSet rs = db->ExecuteQuery("select i, txt, r from v");
  EXPECT_EQ(rs.GetInt("i"), 7);
  EXPECT_STREQ(rs.GetString("txt"), "12abc");
  EXPECT_DOUBLE_EQ(rs.GetDouble("r"), 2.5);
  EXPECT_EQ(rs.FindColumnIndex("r"), 2);
  EXPECT_EQ(rs.FindColumnIndex("I"), -1) << "names match case-sensitively";

  struct Case {
    // The name "by index" is a marker that selects the check by number; the other entries are
    // looked up as names. The query has three columns, so 3 is the first index past the end and -1
    // lies before the start.
    const char* name;
    int column;
  } unknown[] = {{"missing", 0}, {nullptr, 0}, {"", 0}, {"by index", 3}, {"by index", -1}};
  for (const Case& c : unknown) {
    SCOPED_TRACE(c.name ? c.name : "null");
    // Empties the shared error slot. Every case ends with the same message, so without this a case
    // that reported nothing would pass on the error of the one before.
    CSqliteDatabase::error(0, nullptr);
    bool byName = std::strcmp(c.name ? c.name : "", "by index") != 0;
    if (byName) {
      EXPECT_EQ(rs.GetInt(c.name, -5), -5);
      EXPECT_EQ(rs.GetString(c.name, "dflt"), std::string("dflt"));
      EXPECT_EQ(rs.GetAsString(c.name), nullptr);
      EXPECT_TRUE(rs.IsNull(c.name));
      EXPECT_FALSE(rs.GetBool(c.name));
    } else {
      EXPECT_EQ(rs.GetInt(c.column, -5), -5);
      EXPECT_EQ(rs.GetColumnName(c.column), nullptr);
      EXPECT_EQ(rs.GetColumnType(c.column), SQLITE_NULL);
    }
    EXPECT_EQ(lastError(), "DATABASE_ERRORInvalid field index");
  }
}

TEST_F(SqliteRecordSetTest, ColumnDescriptions) {
  // An alias changes the column name but not its origin, so the first column is "key" by name and
  // "id" by origin. The sum 1 + 1 comes from no table, and its table name and declared type are
  // therefore null.
  CSqliteRecordSet rs = db->ExecuteQuery("select id as key, name, 1 + 1 from t");
  ASSERT_EQ(rs.GetColumnCount(), 3);
  EXPECT_STREQ(rs.GetColumnName(0), "key");
  EXPECT_STREQ(rs.GetOriginName(0), "id");
  EXPECT_STREQ(rs.GetTableName(1), "t");
  EXPECT_STREQ(rs.GetDatabaseName(1), "main");
  EXPECT_STREQ(rs.GetDeclaredColumnType(1), "text");
  EXPECT_EQ(rs.GetDeclaredColumnType(2), nullptr);
  EXPECT_EQ(rs.GetTableName(2), nullptr);
}

TEST_F(SqliteRecordSetTest, FailingStepEndsTheCursorWithTheError) {
  // The second row overflows: the first step succeeds, the second fails.
  CSqliteRecordSet* rs =
      db->Execute("select case when id = 2 then abs(-9223372036854775808) else id end from t order by id");
  // The query starts well because its first row, with id 1, never evaluates abs(). For id 2 the
  // result would be 9223372036854775808, one more than a 64-bit integer holds.
  ASSERT_NE(rs, nullptr);
  EXPECT_TRUE(rs->NextRow());
  EXPECT_EQ(rs->GetInt(0), 1);
  EXPECT_FALSE(rs->NextRow());
  EXPECT_EQ(lastError(), "SQLITE_ERRORinteger overflow");
  // Eof is true after an error just as after the last row, so a loop over NextRow has to ask IsOk
  // to tell the two apart. The failure also ended the statement: getters now return their default
  // and report that it is not accessible.
  EXPECT_FALSE(rs->IsOk());
  EXPECT_TRUE(rs->Eof());
  EXPECT_EQ(rs->GetInt(0, -1), -1);
  EXPECT_EQ(lastError(), "DATABASE_ERRORStatement not accessible");
  rs->Release();
}

TEST_F(SqliteRecordSetTest, FinalizeAndCopies) {
  CSqliteRecordSet rs = db->ExecuteQuery("select name from t order by id");
  CSqliteRecordSet copy(rs);
  EXPECT_TRUE(copy.NextRow());
  // The first call reports the row already fetched, the second moves to name2. The original, never
  // moved itself, then reads name2 as well.
  EXPECT_TRUE(copy.NextRow());
  EXPECT_STREQ(rs.GetAsString(0), "name2") << "copies share one cursor";
  // Finalizing through one holder ends the statement for all of them. The copy must notice this
  // and fail cleanly rather than touch the freed statement.
  rs.Finalize();
  EXPECT_FALSE(rs.IsOk());
  EXPECT_FALSE(copy.IsOk()) << "the shared statement is gone";
  EXPECT_FALSE(copy.NextRow());
  EXPECT_EQ(lastError(), "DATABASE_ERRORStatement not accessible");
  EXPECT_EQ(copy.GetSQL(), nullptr);
  copy = rs;  // assigning an empty record set gives up the holds
  EXPECT_FALSE(copy.IsOk());
}

}  // namespace
