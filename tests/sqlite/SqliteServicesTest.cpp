// Schema and engine questions of the database object.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <climits>
#include <cstdlib>
#include "SqliteTestSupport.h"

using namespace sqlitetest;

namespace {

// Asks the database object about its tables, attached files, limits and build options, and
// operates engine switches such as foreign keys, write-ahead logging and interruption. Most tests
// change a setting on the connection db, run a statement that the setting affects, and compare the
// return value and lastError(). ExecuteUpdate gives the number of changed rows, 0 for creating a
// table and -1 for a failure. The table is created as USER in capitals so that lookups in other
// spellings show how names are matched. Completeness of SQL text and compile options are static
// questions and need no connection.
class SqliteServicesTest : public OpenDatabaseTest {
protected:
  const char* schema() const override { return "create table USER(id integer primary key)"; }
};

TEST_F(SqliteServicesTest, TableNamesAreLikePatterns) {
  // Names match as in LIKE: case is ignored, "_" stands for one character and "%" for any number,
  // so "us_r" and "u%" both find USER. The last database name holds a quote and a comment mark; no
  // database is called that as a whole, so the answer must be false.
  struct Case {
    const char* name;
    const char* database;
    bool exists;
  } cases[] = {
      {"USER", nullptr, true},   {"user", nullptr, true},    {"us_r", nullptr, true},
      {"u%", nullptr, true},     {"users", nullptr, false},  {"user", "main", true},
      {"user", "temp", false},   {"user", "other", false},   {"user", "main\".sqlite_master --", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(db->TableExists(c.name, c.database), c.exists) << c.name << " in " << (c.database ? c.database : "-");
}

TEST_F(SqliteServicesTest, AttachedDatabasesAreListedAndSearched) {
  std::string other = dir.file("other.db");
  // Format's %Q writes the path as a quoted SQL literal, so a quote in the path can't end the
  // string early.
  CStatementBuffer attach;
  // KEY '' keeps the attached file plain instead of taking the main database's key.
  attach.Format("attach database %Q as other key ''; create table other.user(x);", other.c_str());
  // Creating a table may report 0 changed rows, so anything from 0 up is success and -1 is
  // failure.
  ASSERT_GE(db->ExecuteUpdate(attach), 0) << lastError();

  std::vector<std::string> names, files;
  db->GetDatabaseList(names, files);
  EXPECT_EQ(names, (std::vector<std::string>{"main", "other"}));
  char real[PATH_MAX];
  // SQLite reports the absolute path it opened, so the expected path has its symbolic links
  // resolved before comparing.
  ASSERT_NE(realpath(path().c_str(), real), nullptr);
  EXPECT_EQ(files[0], real);
  EXPECT_STREQ(db->GetDatabaseFilename("main"), real);

  // Matches are appended, and what the list held before stays in front. "User" finds both USER in
  // main and user in other, because case is ignored here too.
  std::vector<std::string> having{"kept"};
  EXPECT_TRUE(db->TableExists("User", having));
  EXPECT_EQ(having, (std::vector<std::string>{"kept", "main", "other"}));
  having.clear();
  EXPECT_FALSE(db->TableExists("nothing", having));
  EXPECT_TRUE(having.empty());
  EXPECT_TRUE(plainSqliteReads(other));
}

TEST_F(SqliteServicesTest, ForeignKeysAreSwitchedAndEnforced) {
  ASSERT_EQ(db->ExecuteUpdate("create table child(u references USER(id))"), 0);
  // Enforcement starts switched off on this connection, so declaring the reference is not enough
  // to have it checked.
  EXPECT_FALSE(db->IsForeignKeySupportEnabled());
  EXPECT_TRUE(db->EnableForeignKeySupport(true));
  EXPECT_TRUE(db->IsForeignKeySupportEnabled());
  EXPECT_EQ(db->ExecuteUpdate("insert into child values(5)"), -1);
  // The error name falls back to UNKNOWN_ERROR for this failure, so the message is what identifies
  // it.
  EXPECT_EQ(lastError(), "UNKNOWN_ERRORFOREIGN KEY constraint failed");
  EXPECT_TRUE(db->EnableForeignKeySupport(false));
  // The same row that was refused above now goes in although USER has no id 5: the switch governs
  // checking at the time of the write, not the table definition.
  EXPECT_EQ(db->ExecuteUpdate("insert into child values(5)"), 1);
}

// The check asks whether the text ends as a complete statement, not whether it would compile. A
// semicolon inside quotes does not count, and a trigger body is complete only after its own
// "end;", since the semicolons before it belong to inner statements.
TEST(SqliteSyntax, CompleteStatements) {
  struct Case {
    const char* sql;
    bool complete;
  } cases[] = {
      {"select 1;", true},
      {"select 1", false},
      {"select ';'", false},
      {"create trigger x after insert on t begin select 1;", false},
      {"create trigger x after insert on t begin select 1; end;", true},
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases) EXPECT_EQ(CSqliteDatabase::CheckSyntax(c.sql), c.complete) << (c.sql ? c.sql : "null");
  CStatementBuffer sql;
  sql.Format("select %Q;", "a;b");
  EXPECT_TRUE(CSqliteDatabase::CheckSyntax(sql));
}

TEST_F(SqliteServicesTest, LimitsAreReadSetAndApplied) {
  // Identifiers below 0 or from 10 on are refused with -1 by both GetLimit and SetLimit, and the
  // name lookup answers "Unknown" for them.
  EXPECT_EQ(db->GetLimit(10), -1) << "the trigger depth is not offered";
  EXPECT_EQ(db->GetLimit(-1), -1);
  EXPECT_EQ(db->SetLimit(10, 5), -1);
  int previous = db->GetLimit(SQLITE_LIMIT_SQL_LENGTH);
  EXPECT_GT(previous, 0);
  // SetLimit returns the value it replaces, not the new one, so a caller can keep it and restore
  // it later.
  EXPECT_EQ(db->SetLimit(SQLITE_LIMIT_SQL_LENGTH, 20), previous);
  EXPECT_EQ(db->GetLimit(SQLITE_LIMIT_SQL_LENGTH), 20);
  // This text is 32 characters long and exceeds the limit of 20, so it is rejected before it is
  // compiled.
  EXPECT_EQ(db->ExecuteUpdate("select 1 + 1 + 1 + 1 + 1 + 1 + 1"), -1);
  EXPECT_EQ(lastError(), "SQLITE OOBIGstring or blob too big");

  struct Case {
    int id;
    const char* name;
  } names[] = {{0, "SQLITE_LIMIT_LENGTH"}, {9, "SQLITE_LIMIT_VARIABLE_NUMBER"}, {10, "Unknown"}, {-1, "Unknown"}};
  for (const Case& c : names) EXPECT_STREQ(CSqliteDatabase::LimitTypeToString(c.id), c.name);
}

TEST(SqliteCompileOptions, TheCodecIsBuiltIn) {
  // The option is found with or without its SQLITE_ prefix.
  EXPECT_TRUE(CSqliteDatabase::CompileOptionUsed("HAS_CODEC"));
  EXPECT_TRUE(CSqliteDatabase::CompileOptionUsed("SQLITE_HAS_CODEC"));
  EXPECT_FALSE(CSqliteDatabase::CompileOptionUsed("NO_SUCH_OPTION"));
  EXPECT_FALSE(CSqliteDatabase::CompileOptionUsed(nullptr));
  ASSERT_NE(CSqliteDatabase::GetCompileOptionName(0), nullptr);
  // An index past the last option gives null, which is how a loop over the names finds its end.
  EXPECT_EQ(CSqliteDatabase::GetCompileOptionName(100000), nullptr);
}

struct WalCounter : CSqliteDatabaseHook {
  int calls = 0;
  int lastPages = 0;
  // Called after a commit in write-ahead mode with the number of pages now in the log. A result
  // other than SQLITE_OK would surface as an error of the statement that committed.
  int WriteAheadLogCallback(const char* database, int pages) override {
    EXPECT_STREQ(database, "main");
    ++calls;
    lastPages = pages;
    return SQLITE_OK;
  }
};

TEST_F(SqliteServicesTest, WriteAheadLogCheckpointsAndHook) {
  CSqliteRecordSet mode = db->ExecuteQuery("pragma journal_mode=wal");
  ASSERT_STREQ(mode.GetAsString(0), "wal");
  mode.Finalize();
  WalCounter hook;
  db->SetWriteAheadLogHook(&hook);
  EXPECT_EQ(hook.GetDatabase(), db);
  EXPECT_EQ(db->ExecuteUpdate("insert into USER values(1)"), 1);
  EXPECT_EQ(hook.calls, 1);
  EXPECT_GT(hook.lastPages, 0);

  // Starting at -1 makes sure the equalities below hold because the call wrote both numbers.
  int logFrames = -1, checkpointed = -1;
  EXPECT_TRUE(db->WriteAheadLogCheckpoint("main", SQLITE_CHECKPOINT_FULL, &logFrames, &checkpointed));
  EXPECT_EQ(logFrames, hook.lastPages);
  // No other connection is reading, so the full checkpoint can copy every frame of the log into
  // the database file.
  EXPECT_EQ(checkpointed, logFrames);
  EXPECT_FALSE(db->WriteAheadLogCheckpoint("nowhere"));
  EXPECT_EQ(lastError(), "SQLITE_ERRORunknown database: nowhere");

  // Taken off before the automatic checkpoint is set, since SQLite runs that through the same hook
  // slot. The call count stays at 1 after the second insert.
  db->SetWriteAheadLogHook(nullptr);
  EXPECT_TRUE(db->AutoWriteAheadLogCheckpoint(100));
  db->ExecuteUpdate("insert into USER values(2)");
  EXPECT_EQ(hook.calls, 1);
}

// Interrupts the connection from inside a statement it is running, which gives the test a fixed
// moment without a second thread. The db member has to be set before the function is called.
struct Interrupter : CScalarFunction {
  CSqliteDatabase* db = nullptr;
  void Execute(CScalarFunctionContext& ctx) override {
    db->Interrupt();
    ctx.SetResult(1);
  }
};

TEST_F(SqliteServicesTest, InterruptStopsTheRunningStatement) {
  Interrupter interrupter;
  interrupter.db = db;
  ASSERT_TRUE(db->CreateFunction("interrupt_now", 0, interrupter));
  EXPECT_EQ(db->ExecuteUpdate("insert into USER select interrupt_now()"), -1);
  EXPECT_EQ(lastError(), "SQLITE_INTERRUPTinterrupted");
  // The interrupted insert left no row, and the count itself runs normally: an interrupt ends the
  // statements in progress, not those started afterwards.
  EXPECT_EQ(db->ExecuteScalar("select count(*) from USER"), 0);
}

}  // namespace
