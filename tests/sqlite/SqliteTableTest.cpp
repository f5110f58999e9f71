// Whole results in memory, their text converters, and detached row copies.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <chrono>
#include <cmath>
#include <limits>
#include "SqliteTestSupport.h"

using namespace sqlitetest;

namespace {

class SqliteTableTest : public OpenDatabaseTest {
protected:
  const char* schema() const override {
    // Column n has no declared type, so SQLite stores null and 'set' in it unchanged. The text
    // '12x' starts with a number without being one, which makes the integer converters give
    // different answers for it.
    return "create table v(i integer, r real, s text, n);"
           "insert into v values(7, 2.5, 'ab', null);"
           "insert into v values(-3, 0.125, '12x', 'set')";
  }
};

TEST_F(SqliteTableTest, RowsAreSelectedAndRead) {
  CSqliteTable table = db->GetTable("select i, r, s, n from v order by rowid");
  ASSERT_TRUE(table.IsOk());
  EXPECT_EQ(table.GetRowCount(), 2);
  EXPECT_EQ(table.GetColumnCount(), 4);
  EXPECT_STREQ(table.GetColumnName(2), "s");
  EXPECT_EQ(table.GetInt(0), 7);
  // Column n is null in the first row, so the caller's default comes back for a lookup by name
  // and, below, for one by index.
  EXPECT_EQ(table.GetInt("n", -1), -1);
  EXPECT_TRUE(table.IsNull(3));
  EXPECT_STREQ(table.GetString(3, "dflt"), "dflt");

  table.SetRow(1);
  EXPECT_EQ(table.GetInt("i"), -3);
  EXPECT_EQ(table.GetInt64(0), -3);
  EXPECT_DOUBLE_EQ(table.GetDouble("r"), 0.125);
  EXPECT_EQ(table.GetInt("s"), 12) << "atol reads the leading number";
  EXPECT_EQ(table.GetInt64("s", 99), 99) << "the 64-bit converter refuses trailing text";
  EXPECT_STREQ(table.GetAsString("n"), "set");
  EXPECT_TRUE(table.GetBool("i"));

  // Two rows make 0 and 1 the valid indexes, so 2 is the first one refused.
  table.SetRow(2);
  EXPECT_EQ(lastError(), "DATABASE_ERRORInvalid row index");
  EXPECT_EQ(table.GetInt("i"), -3) << "a refused row keeps the current one";
}

// Getters report a bad column through the last error and still return the caller's default, so
// both are checked after a lookup.
TEST_F(SqliteTableTest, UnknownColumnsReadAsNullAndEmptyTablesAsNothing) {
  CSqliteTable table = db->GetTable("select i from v");
  EXPECT_EQ(table.FindColumnIndex("missing"), -1);
  EXPECT_EQ(lastError(), "DATABASE_ERRORInvalid field name");
  EXPECT_EQ(table.GetInt("missing", -9), -9);
  EXPECT_EQ(table.GetAsString("missing"), nullptr);
  EXPECT_EQ(table.GetInt(1, -9), -9);
  EXPECT_EQ(lastError(), "DATABASE_ERRORInvalid field index");

  // The moved-from table is read on purpose: it must answer with defaults and an error instead of
  // touching results it gave away.
  CSqliteTable moved = std::move(table);
  EXPECT_TRUE(moved.IsOk());
  EXPECT_FALSE(table.IsOk());
  EXPECT_EQ(table.GetInt(0, -9), -9);
  EXPECT_EQ(lastError(), "DATABASE_ERRORNull Results pointer");

  CSqliteTable failed = db->GetTable("select * from missing");
  EXPECT_FALSE(failed.IsOk());
  EXPECT_EQ(lastError(), "SQLITE_ERRORno such table: missing");
  // A query that matches nothing still succeeds. IsOk() tells it apart from the failed query
  // above, and reads fall back to the default because there is no row.
  CSqliteTable none = db->GetTable("select i from v where i > 100");
  EXPECT_TRUE(none.IsOk());
  EXPECT_EQ(none.GetRowCount(), 0);
  EXPECT_EQ(none.GetInt(0, -9), -9);
}

// The fallback 77 marks refused text: a plus sign, a leading space or trailing letters give it
// back. Empty text and a lone minus are not refused and give 0. The last number is 2^64 + 1, which
// leaves 1 in 64 bits.
TEST(SqliteConverters, Int64FromText) {
  struct Case {
    const char* text;
    int64_t expected;
  } cases[] = {
      {"-42", -42}, {"4x", 77}, {"", 0}, {"-", 0}, {"+5", 77}, {" 5", 77},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"18446744073709551617", 1},  // wraps
  };
  for (const Case& c : cases) EXPECT_EQ(CSqliteTable::ConvertStringToint64(c.text, 77), c.expected) << c.text;
}

TEST(SqliteConverters, DoubleFromText) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {" -1.5e2", -150},
      {"0.000123", 0.000123},
      {"+12.5", 12.5},
      {"007", 7},
      {"1e-3", 0.001},
      {"2E+3", 2000},
      {"abc", 0},
      {"12345678901234567.89", 12345678901234567.8},  // the 19th digit is skipped
      {"1e-400", 0},
      {"0e400", 0},
  };
  // EXPECT_DOUBLE_EQ allows 4 units in the last place, leaving room for rounding while the power
  // of ten is applied. The row 0e400 must stay 0: multiplying zero by an overflowed power would
  // give NaN.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(CSqliteTable::ConvertStringToDouble(c.text), c.expected) << c.text;
  EXPECT_TRUE(std::isinf(CSqliteTable::ConvertStringToDouble("1e400")));
}

// Work that grows with the exponent's value would run far past the 0.1 s limit. The exponent
// -2147483648 is the smallest 32-bit int, whose negation does not fit in an int.
TEST(SqliteConverters, HugeExponentsFinishQuickly) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(std::isinf(CSqliteTable::ConvertStringToDouble("1e999999999999999999")));
  EXPECT_EQ(CSqliteTable::ConvertStringToDouble("1e-2147483648"), 0);
  EXPECT_EQ(CSqliteTable::ConvertStringToDouble("-5e-99999999999"), 0);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.1);
}

TEST_F(SqliteTableTest, RecordIsADetachedSnapshotOfTheRow) {
  CSqliteRecord record;
  {
    CSqliteRecordSet rs = db->ExecuteQuery("select i, r, s, n, x'01' from v order by rowid");
    // No NextRow() has run yet, and the record already holds the first row. The first NextRow()
    // below stays on that row and the second reaches the one with -3. The block then ends the
    // record set, so the later checks read the record alone.
    record = rs.CreateRecord();
    rs.NextRow();
    rs.NextRow();
    EXPECT_EQ(CSqliteRecord(rs).GetInt(0), -3);
  }
  ASSERT_EQ(record.GetFieldsCount(), 5);
  EXPECT_EQ(record.GetInt(0), 7);
  EXPECT_EQ(record.GetUint64(0), 7u);
  EXPECT_DOUBLE_EQ(record.GetDouble(1), 2.5);
  EXPECT_FLOAT_EQ(record.GetFloat(1), 2.5f);
  EXPECT_STREQ(record.GetString(2), "ab");
  EXPECT_EQ(record.GetField(4)->kind, CSqliteField::kNothing) << "blobs are not copied";
  // Five fields give indexes 0 to 4, so 5 is the first without a field.
  EXPECT_EQ(record.GetField(5), nullptr);

  struct Case {
    const char* name;
    bool (*read)(const CSqliteRecord&);
  } wrongKind[] = {
      {"int of NULL", [](const CSqliteRecord& r) { return r.GetInt(3) == 0; }},
      {"double of int", [](const CSqliteRecord& r) { return r.GetDouble(0) == 0; }},
      {"string of double", [](const CSqliteRecord& r) { return r.GetString(1) == nullptr; }},
      {"int of text", [](const CSqliteRecord& r) { return r.GetShort(2) == 0; }},
      {"missing field", [](const CSqliteRecord& r) { return r.GetInt(-1) == 0; }},
  };
  for (const Case& c : wrongKind) {
    // The cases all expect the same message, so the stored error is overwritten first. Otherwise
    // the text left by one case would satisfy the next.
    CSqliteDatabase::error(0, nullptr);
    EXPECT_TRUE(c.read(record)) << c.name;
    EXPECT_EQ(lastError(), "DATABASE_ERRORField Error") << c.name;
  }
}

TEST_F(SqliteTableTest, RecordCopiesShareTheRow) {
  CSqliteRecordSet rs = db->ExecuteQuery("select s from v order by rowid");
  CSqliteRecord first(rs);
  CSqliteRecord copy(first);
  // EXPECT_EQ on two char pointers compares addresses, so this proves sharing and not just equal
  // text.
  EXPECT_EQ(copy.GetString(0), first.GetString(0)) << "one row, shared";
  first.Clear();
  EXPECT_EQ(first.GetFieldsCount(), 0);
  EXPECT_STREQ(copy.GetString(0), "ab");
  // After first.Clear() the copy must keep the row alive by itself. Setting it from itself must
  // not drop that row before taking it again.
  copy.Set(copy);
  EXPECT_STREQ(copy.GetString(0), "ab");
}

}  // namespace
