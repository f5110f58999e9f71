// Prepared statements with bound parameters, and transactions.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include "SqliteTestSupport.h"

using namespace sqlitetest;

namespace {

// Binds values to prepared statements, runs them repeatedly, and groups writes into transactions
// and savepoints. A test prepares a statement on db, binds by position starting at 1, executes it,
// and then counts the rows of table p that satisfy a condition. Executing leaves the bindings in
// place and the statement ready for new ones, so one statement serves several rounds. Copies of a
// statement share it, and it keeps the connection usable after Close until it is finalized. Begin,
// Commit and Rollback act on the whole connection and so cover the statements run between them.
class SqliteStatementTest : public OpenDatabaseTest {
protected:
  // The columns have no declared type, so SQLite stores each value in the type it was bound with,
  // and typeof(a) can reveal a wrong bind.
  const char* schema() const override { return "create table p(a, b)"; }
  int count(const char* where) {
    return db->ExecuteScalar((std::string("select count(*) from p where ") + where).c_str());
  }
};

// Each case pairs a function that binds parameter 1 with a condition the stored row must meet. The
// condition is evaluated by SQLite itself, so the check does not depend on the wrapper's own
// getters. For int64, 1 << 40 is 1099511627776, too large for 32 bits, and would expose a
// truncated value.
TEST_F(SqliteStatementTest, EveryBindStoresItsValue) {
  const unsigned char bytes[] = {0, 1, 2};
  struct Case {
    const char* name;
    bool (*bind)(CSqliteStatement&, const unsigned char*);
    const char* check;  // a condition on column a of the stored row
  } cases[] = {
      {"text", [](CSqliteStatement& s, const unsigned char*) { return s.Bind(1, "it's"); },
       "typeof(a) = 'text' and a = 'it''s'"},
      {"int", [](CSqliteStatement& s, const unsigned char*) { return s.Bind(1, -7); }, "a = -7"},
      {"int64", [](CSqliteStatement& s, const unsigned char*) { return s.Bind(1, int64_t(1) << 40); },
       "a = 1099511627776"},
      {"double", [](CSqliteStatement& s, const unsigned char*) { return s.Bind(1, 0.25); }, "a = 0.25"},
      {"blob", [](CSqliteStatement& s, const unsigned char* b) { return s.Bind(1, b, 3); }, "a = x'000102'"},
      {"bool", [](CSqliteStatement& s, const unsigned char*) { return s.BindBool(1, true); }, "a = 1"},
      {"null", [](CSqliteStatement& s, const unsigned char*) { return s.BindNull(1); }, "a is null"},
      {"zero blob", [](CSqliteStatement& s, const unsigned char*) { return s.BindZeroBlob(1, 4); },
       "a = x'00000000'"},
  };
  CSqliteStatement insert = db->PrepareStatement("insert into p(a, b) values(?, 'row')");
  ASSERT_TRUE(insert.IsOk());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(db->ExecuteUpdate("delete from p"), db->ExecuteScalar("select count(*) from p"));
    // SQLite refuses to bind to a statement that has not been reset. From the second case on,
    // success here also shows that ExecuteUpdate reset the statement after its run.
    EXPECT_TRUE(c.bind(insert, bytes));
    EXPECT_EQ(insert.ExecuteUpdate(), 1) << lastError();
    EXPECT_EQ(count(c.check), 1);
  }
}

// The statement has a single parameter, so 1 is the valid index and 0, 2 and 3 are out of range.
// The result code is the same each time; the message tells which kind of bind failed.
TEST_F(SqliteStatementTest, BindFailuresNameTheParameterKind) {
  CSqliteStatement insert = db->PrepareStatement("insert into p(a) values(?)");
  EXPECT_FALSE(insert.Bind(2, 5));
  EXPECT_EQ(lastError(), "SQLITE_RANGEError binding int param");
  EXPECT_FALSE(insert.Bind(0, "x"));
  EXPECT_EQ(lastError(), "SQLITE_RANGEError binding string param");
  EXPECT_FALSE(insert.BindNull(3));
  EXPECT_EQ(lastError(), "SQLITE_RANGEError binding NULL param");
}

TEST_F(SqliteStatementTest, ClearedBindingsInsertNullsAndASelectIsNoUpdate) {
  CSqliteStatement insert = db->PrepareStatement("insert into p values(?, ?)");
  insert.Bind(1, 1);
  insert.Bind(2, 2);
  EXPECT_EQ(insert.ExecuteUpdate(), 1);
  // Bindings survive an execution, so without this call the second insert would store 1 and 2
  // again instead of two nulls.
  insert.ClearBindings();
  EXPECT_EQ(insert.ExecuteUpdate(), 1);
  EXPECT_EQ(count("a is null and b is null"), 1);

  CSqliteStatement select = db->PrepareStatement("select * from p");
  // A select returns rows and changes none, so running it as an update is reported as -1 and not
  // as 0 changed rows.
  EXPECT_EQ(select.ExecuteUpdate(), -1);
  EXPECT_TRUE(select.IsReadOnly());
  EXPECT_FALSE(insert.IsReadOnly());
}

TEST_F(SqliteStatementTest, NamedParametersQueriesAndScalarsRunAgainWithNewBindings) {
  db->ExecuteUpdate("insert into p values(1, 'one'); insert into p values(2, 'two'); insert into p values(2, 'deux')");
  CSqliteStatement query = db->PrepareStatement("select b from p where a = :a order by b");
  EXPECT_EQ(query.GetParamCount(), 1);
  // The colon belongs to the parameter's name, both when looking up the index and when reading the
  // name back.
  EXPECT_EQ(query.GetParamIndex(":a"), 1);
  EXPECT_STREQ(query.GetParamName(1), ":a");

  query.Bind(1, 2);
  CSqliteRecordSet rows = query.ExecuteQuery();
  // The query has taken its first step and stands on a row, so the statement counts as busy.
  EXPECT_TRUE(query.IsBusy());
  std::string seen;
  while (rows.NextRow()) seen += std::string(rows.GetAsString(0)) + ";";
  // Both rows with a = 2 appear, ordered by b, so "deux" comes before "two" although it was
  // inserted later.
  EXPECT_EQ(seen, "deux;two;");
  query.Reset();
  EXPECT_FALSE(query.IsBusy());

  CSqliteStatement scalar = db->PrepareStatement("select count(*) from p where a = ?");
  scalar.Bind(1, 1);
  EXPECT_EQ(scalar.ExecuteScalar(), 1);
  // Binding again without an explicit Reset works because ExecuteScalar leaves the statement
  // reset. The count then follows the new value: one row with a = 1, two with a = 2.
  EXPECT_TRUE(scalar.Bind(1, 2)) << lastError();
  EXPECT_EQ(scalar.ExecuteScalar(), 2);
}

TEST_F(SqliteStatementTest, StatementKeepsTheConnectionAfterCloseAndFinalizeEndsIt) {
  CSqliteStatement insert = db->PrepareStatement("insert into p values(?, 'late')");
  CSqliteStatement copy = insert;
  db->Close();
  // Cleared because the pointer must not be used after Close; from here on the statements alone
  // keep the connection alive.
  db = nullptr;
  copy.Bind(1, 9);
  EXPECT_EQ(copy.ExecuteUpdate(), 1);
  // This runs the insert a second time and adds another row; the 0 means that no value came back,
  // not that nothing happened.
  EXPECT_EQ(copy.ExecuteScalar(), 0);  // an insert has no result row
  insert.Finalize();
  EXPECT_FALSE(insert.IsOk());
  EXPECT_FALSE(copy.IsOk());
  EXPECT_EQ(copy.ExecuteUpdate(), -1);
  EXPECT_EQ(lastError(), "DATABASE_ERRORStatement not accessible");
  // The complaint is about the missing table t, not SQLITE_NOTADB, so the file opened and was
  // readable under its key after the statement had ended.
  EXPECT_EQ(readNames(path(), kRawKey), "error:SQLITE_ERRORno such table: t");
}

TEST_F(SqliteStatementTest, TransactionsCommitOrRollBack) {
  // The last entry, 7, is none of the named types, and Begin must still open a working transaction
  // for it.
  const int types[] = {CSqliteDatabase::kPlain, CSqliteDatabase::kDeferred, CSqliteDatabase::kImmediate,
                       CSqliteDatabase::kExclusive, 7};
  for (int type : types) {
    SCOPED_TRACE(type);
    // True before each round, which shows that the rollback ending the previous one really closed
    // its transaction.
    EXPECT_TRUE(db->GetAutoCommit());
    db->Begin(type);
    EXPECT_FALSE(db->GetAutoCommit()) << lastError();
    db->ExecuteUpdate("insert into p values(1, 'kept')");
    db->Commit();
    db->Begin(type);
    db->ExecuteUpdate("insert into p values(1, 'dropped')");
    db->Rollback();
    EXPECT_EQ(db->QueryRollbackState(), SQLITE_OK);
  }
  // One row was committed for each of the five types, and the row written before each rollback is
  // gone.
  EXPECT_EQ(count("b = 'kept'"), 5);
  EXPECT_EQ(count("b = 'dropped'"), 0);
}

TEST_F(SqliteStatementTest, RollbackOutsideATransactionIsRecorded) {
  // The call hands back no result here, so its outcome is asked for afterwards through
  // QueryRollbackState.
  db->Rollback();
  EXPECT_EQ(db->QueryRollbackState(), SQLITE_ERROR);
  EXPECT_EQ(lastError(), "SQLITE_ERRORcannot rollback - no transaction is active");
}

TEST_F(SqliteStatementTest, SavepointsUndoPartOfATransaction) {
  // A name with quotes and a semicolon must reach SQLite as one quoted identifier. Were it pasted
  // in as it is, the text after the semicolon would be a statement of its own, and the counts on p
  // below would fail.
  const char* name = "odd \"name\"; drop table p";
  db->Begin();
  db->ExecuteUpdate("insert into p values(1, 'before')");
  db->Savepoint(name);
  db->ExecuteUpdate("insert into p values(2, 'after')");
  // Goes back to the savepoint and undoes the second insert, but leaves the savepoint and the
  // surrounding transaction open. That is why the release and the commit still follow, and why the
  // first row survives.
  db->Rollback(name);
  EXPECT_EQ(db->QueryRollbackState(), SQLITE_OK) << lastError();
  db->ReleaseSavepoint(name);
  db->Commit();
  // The condition "1" holds for every row, so this counts the whole table.
  EXPECT_EQ(count("1"), 1);
  EXPECT_EQ(count("b = 'before'"), 1);

  db->Rollback("never made");
  EXPECT_EQ(db->QueryRollbackState(), SQLITE_ERROR);
  EXPECT_EQ(lastError(), "SQLITE_ERRORno such savepoint: never made");
}

}  // namespace
