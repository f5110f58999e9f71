// Incremental writes into BLOB cells.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include "SqliteTestSupport.h"

using namespace sqlitetest;

namespace {

// The cells start as zeros of known length, 4 and 2 bytes, so bytes that a write did not touch
// read back as 00.
class SqliteBlobTest : public OpenDatabaseTest {
protected:
  const char* schema() const override {
    return "create table b(id integer primary key, data blob);"
           "insert into b values(1, zeroblob(4)); insert into b values(2, zeroblob(2))";
  }
  // Reads the cell back through an SQL query, so a check does not depend on the BLOB handle that
  // wrote it.
  std::string hexOf(int id) {
    CSqliteRecordSet rs = db->ExecuteQuery(("select hex(data) from b where id = " + std::to_string(id)).c_str());
    return rs.GetString(0, "none");
  }
};

const unsigned char kBytes[] = {0xAB, 0xCD, 0xEF};

TEST_F(SqliteBlobTest, WritesLandInTheCellAndRebindMovesToAnotherRow) {
  CSqliteBlob blob = db->GetWritableBlob(1, "data", "b");
  ASSERT_TRUE(blob.IsOk()) << lastError();
  EXPECT_FALSE(blob.IsReadOnly());
  EXPECT_EQ(blob.GetSize(), 4);
  // The arguments are bytes, count and offset: two bytes from offset 1 turn 00000000 into
  // 00ABCD00.
  EXPECT_TRUE(blob.Write(kBytes, 2, 1));
  EXPECT_EQ(hexOf(1), "00ABCD00");

  EXPECT_TRUE(blob.Rebind(2));
  EXPECT_EQ(blob.GetSize(), 2);
  // The same handle now writes to row 2; kBytes + 2 is the byte EF, placed at offset 0.
  EXPECT_TRUE(blob.Write(kBytes + 2, 1, 0));
  EXPECT_EQ(hexOf(2), "EF00");

  // Three bytes do not fit into a cell of two. An incremental write can replace bytes but not
  // change the length.
  EXPECT_FALSE(blob.Write(kBytes, 3, 0)) << "a BLOB does not grow";
  EXPECT_EQ(lastError(), "SQLITE_ERRORSQL logic error or missing database");
  EXPECT_FALSE(blob.Rebind(9));
  EXPECT_EQ(lastError(), "SQLITE_ERRORno such rowid: 9");
}

TEST_F(SqliteBlobTest, RefusedBlobs) {
  CSqliteBlob readOnly = db->GetReadOnlyBlob(1, "data", "b");
  ASSERT_TRUE(readOnly.IsOk());
  EXPECT_TRUE(readOnly.IsReadOnly());
  // Refused with the same error as a handle that is not open, and the cell keeps its zeros.
  EXPECT_FALSE(readOnly.Write(kBytes, 1, 0));
  EXPECT_EQ(lastError(), "DATABASE_ERRORInvalid BLOB handle");
  EXPECT_EQ(hexOf(1), "00000000");

  struct Case {
    const char* name;
    int64_t row;
    const char* column;
    const char* table;
    const char* error;
  } cases[] = {
      {"missing row", 9, "data", "b", "SQLITE_ERRORno such rowid: 9"},
      {"missing column", 1, "nothing", "b", "SQLITE_ERRORno such column: \"nothing\""},
      {"missing table", 1, "data", "nothing", "SQLITE_ERRORno such table: main.nothing"},
  };
  for (const Case& c : cases) {
    CSqliteBlob blob = db->GetBlob(c.row, c.column, c.table);
    EXPECT_FALSE(blob.IsOk()) << c.name;
    // Has to be read before GetSize, which on a failed BLOB returns 0 and puts its own error in
    // place of this one.
    EXPECT_EQ(lastError(), c.error) << c.name;
    EXPECT_EQ(blob.GetSize(), 0);
    EXPECT_EQ(lastError(), "DATABASE_ERRORInvalid BLOB handle");
  }
}

TEST_F(SqliteBlobTest, BlobKeepsTheConnectionUntilTheLastCopyGoes) {
  CSqliteBlob blob = db->GetWritableBlob(1, "data", "b");
  // Both objects share one open BLOB, so closing it through either one closes it for the other.
  CSqliteBlob copy = blob;
  db->Close();
  db = nullptr;
  // Close was called, but the file stays open because the BLOB still needs the connection, and the
  // write below still works.
  EXPECT_GT(openDescriptors(path()), 0);
  EXPECT_TRUE(copy.Write(kBytes, 1, 3));
  blob.Finalize();
  EXPECT_FALSE(copy.IsOk()) << "the shared BLOB is closed";
  EXPECT_FALSE(copy.Write(kBytes, 1, 0));
  // Drops the last object that holds the connection, and with it the last open descriptor on the
  // file.
  copy = CSqliteBlob();
  EXPECT_EQ(openDescriptors(path()), 0);
  // Opened again to read the result from the file: AB written at offset 3 gives 000000AB. hexOf
  // also needs db to be set.
  db = open(path(), kRawKey);
  EXPECT_EQ(hexOf(1), "000000AB");
}

}  // namespace
