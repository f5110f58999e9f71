// Opening enciphered and plain files, running SQL text, closing, and the last-error text.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "SqliteTestSupport.h"

using namespace sqlitetest;

namespace {

// Starts without a database: the tests make their own files, since the key is often the very thing
// under test.
class SqliteDatabaseTest : public ::testing::Test {
protected:
  std::string path(const char* name = "data.db") const { return dir.file(name); }
  zortest::TempDir dir;
};

TEST_F(SqliteDatabaseTest, KeyedFileIsEncipheredAndReadableOnlyWithTheKey) {
  makeDatabase(path(), kRawKey, 2);
  EXPECT_FALSE(plainSqliteReads(path()));
  // A plain SQLite file begins with this text; 15 characters leave out the zero byte that ends it.
  EXPECT_NE(zortest::readFile(path()).substr(0, 15), "SQLite format 3");
  EXPECT_EQ(readNames(path(), kRawKey), "1:name1;2:name2;");
  // The checks above have already run by now, so a machine without the tool loses just the
  // comparison with a second program.
  if (!hasCommandLine()) GTEST_SKIP() << "codec command line not installed";
  EXPECT_EQ(commandLine(path(), kRawKey, "select name from t where id = 2;"), "name2\n");
}

TEST_F(SqliteDatabaseTest, PassphraseIsDerivedTheWayTheCommandLineDerivesIt) {
  const char* passphrase = "correct horse battery staple";
  makeDatabase(path(), passphrase, 1);
  EXPECT_FALSE(plainSqliteReads(path()));
  EXPECT_EQ(readNames(path(), passphrase), "1:name1;");
  if (!hasCommandLine()) GTEST_SKIP() << "codec command line not installed";
  // The other program derives its key from the same passphrase, so it can read the count only if
  // both derivations agree.
  EXPECT_EQ(commandLine(path(), passphrase, "select count(*) from t;"), "1\n");
}

TEST_F(SqliteDatabaseTest, EmptyOrNullKeyOpensAPlainFile) {
  makeDatabase(path("empty.db"), "", 1);
  makeDatabase(path("null.db"), nullptr, 1);
  EXPECT_TRUE(plainSqliteReads(path("empty.db")));
  EXPECT_TRUE(plainSqliteReads(path("null.db")));
  // Made with a null key and opened with an empty one: both mean no key.
  EXPECT_EQ(readNames(path("null.db"), ""), "1:name1;");
}

TEST_F(SqliteDatabaseTest, KeyMismatchFailsAtTheFirstStatement) {
  struct Case {
    const char* name;
    const char* fileKey;
    const char* openKey;
  } cases[] = {
      {"wrong key", kRawKey, kOtherRawKey},
      {"key on a plain file", "", kRawKey},
      {"no key on an enciphered file", kRawKey, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Named after the case, so a file left by one key pairing cannot affect the next.
    std::string file = path(c.name);
    makeDatabase(file, c.fileKey, 1);
    CSqliteDatabase* db = CSqliteDatabase::Create(file.c_str(), c.openKey);
    ASSERT_NE(db, nullptr) << "opening reads nothing, so it cannot notice the key";
    // This is the first time the file is read. The three mismatches look alike here, because a
    // page read with the wrong key or with none is simply not a valid database page.
    EXPECT_EQ(db->Execute("select * from t"), nullptr);
    EXPECT_EQ(lastError(), "SQLITE_NOTADBfile is encrypted or is not a database");
    db->Close();
  }
}

TEST_F(SqliteDatabaseTest, MissingDirectoryCannotBeOpened) {
  EXPECT_EQ(CSqliteDatabase::Create(dir.file("missing/data.db").c_str(), kRawKey), nullptr);
  // Looks for the name at position 0 only; the message after it is left open.
  EXPECT_EQ(lastError().rfind("SQLITE_CANTOPEN", 0), 0u) << lastError();
}

TEST_F(SqliteDatabaseTest, ExecuteHandsBackARecordSetOrNull) {
  makeDatabase(path(), kRawKey, 2);
  CSqliteDatabase* db = open(path(), kRawKey);
  ASSERT_NE(db, nullptr);

  // A query without rows is a success and gives a record set already at its end. Null is kept for
  // failures, so callers test the pointer first and then Eof.
  CSqliteRecordSet* none = db->Execute("select * from t where id > 5");
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->Eof());
  EXPECT_FALSE(none->NextRow());
  none->Release();

  CSqliteRecordSet* insert = db->Execute("insert into t(name) values('x')");
  ASSERT_NE(insert, nullptr);
  EXPECT_TRUE(insert->Eof());
  // A statement that returns no data still gives a record set, with no columns, and it has to be
  // released like the others.
  EXPECT_EQ(insert->GetColumnCount(), 0);
  insert->Release();
  EXPECT_EQ(db->GetLastRowId(), 3);

  EXPECT_EQ(db->Execute("selec * from t"), nullptr);
  EXPECT_EQ(lastError(), "SQLITE_ERRORnear \"selec\": syntax error");
  // SQLite compiles text that holds nothing but a comment to no statement and reports no error, so
  // the error text here is the wrapper's own.
  EXPECT_EQ(db->Execute("  -- nothing to run"), nullptr);
  EXPECT_EQ(lastError(), "DATABASE_ERRORStatement not accessible");

  // ExecuteQuery returns an object, not a pointer, so failure shows in IsOk, and the other calls
  // on it give empty answers.
  CSqliteRecordSet failed = db->ExecuteQuery("select * from missing");
  EXPECT_FALSE(failed.IsOk());
  EXPECT_TRUE(failed.Eof());
  EXPECT_EQ(failed.GetColumnCount(), 0);
  EXPECT_EQ(lastError(), "SQLITE_ERRORno such table: missing");
  db->Close();
}

TEST_F(SqliteDatabaseTest, ScalarAndUpdateResults) {
  makeDatabase(path(), kRawKey, 3);
  CSqliteDatabase* db = open(path(), kRawKey);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->ExecuteScalar("select count(*) from t"), 3);
  // Text is converted as SQLite does it: the leading digits count and the rest is dropped.
  EXPECT_EQ(db->ExecuteScalar("select '42abc'"), 42);
  // A missing row gives 0, the same as a real zero; the last error is what tells the two apart.
  EXPECT_EQ(db->ExecuteScalar("select id from t where id > 9"), 0);
  EXPECT_EQ(lastError(), "DATABASE_ERRORInvalid scalar query");

  EXPECT_EQ(db->ExecuteUpdate("update t set score = 0 where id >= 2"), 2);
  // Several statements: the count is the last one's.
  EXPECT_EQ(db->ExecuteUpdate("delete from t where id = 1; update t set name = 'n' where id = 2"), 1);
  EXPECT_EQ(db->ExecuteUpdate("insert into missing values(1)"), -1);
  EXPECT_EQ(lastError(), "SQLITE_ERRORno such table: missing");
  EXPECT_EQ(db->ExecuteUpdate("insert into t(id) values(2)"), -1);
  // The code of this failure has no name in the wrapper's table, but SQLite's message still says
  // what went wrong.
  EXPECT_EQ(lastError(), "UNKNOWN_ERRORUNIQUE constraint failed: t.id");

  CStatementBuffer sql;
  // %Q adds the outer quotes and doubles the inner one, so it's becomes 'it''s' and cannot end the
  // literal early.
  sql.Format("insert into t(name) values(%Q)", "it's");
  EXPECT_EQ(db->ExecuteUpdate(sql), 1);
  EXPECT_EQ(db->ExecuteScalar("select count(*) from t where name = 'it''s'"), 1);
  db->Close();
}

TEST_F(SqliteDatabaseTest, RecordSetOutlivesCloseAndTheFileClosesAtTheLastRelease) {
  makeDatabase(path(), kRawKey, 2);
  CSqliteDatabase* db = open(path(), kRawKey);
  ASSERT_NE(db, nullptr);
  CSqliteRecordSet* rs = db->Execute("select name from t order by id");
  // Two users of the connection, one by pointer and one by value; each keeps the file open after
  // Close.
  CSqliteRecordSet copy = db->ExecuteQuery("select count(*) from t");
  ASSERT_NE(rs, nullptr);
  db->Close();
  EXPECT_GT(openDescriptors(path()), 0);

  EXPECT_TRUE(rs->NextRow());
  EXPECT_STREQ(rs->GetAsString(0), "name1");
  EXPECT_TRUE(rs->NextRow());
  EXPECT_STREQ(rs->GetAsString(0), "name2");
  rs->Release();
  // The pointer's record set is gone, yet the copy by value still holds the file and can still be
  // read.
  EXPECT_GT(openDescriptors(path()), 0);
  EXPECT_EQ(copy.GetInt(0), 2);
  // Assigning an empty record set lets go of the last user, which closes the file.
  copy = CSqliteRecordSet();
  EXPECT_EQ(openDescriptors(path()), 0);
}

TEST_F(SqliteDatabaseTest, CloseWithoutUsersClosesTheFile) {
  makeDatabase(path(), kRawKey, 1);
  CSqliteDatabase* db = open(path(), kRawKey);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->ExecuteScalar("select count(*) from t"), 1);
  EXPECT_TRUE(db->IsOpen());
  db->Close();
  // The scalar query above left no statement behind that would hold the connection.
  EXPECT_EQ(openDescriptors(path()), 0);
}

// Calls on a database that was never opened return -1, null, 0 or false, according to their type,
// and do not crash.
TEST(SqliteDatabaseUnopened, EveryOperationGivesItsNeutralResult) {
  CSqliteDatabase db;
  EXPECT_FALSE(db.IsOpen());
  EXPECT_EQ(db.ExecuteUpdate("create table t(a)"), -1);
  EXPECT_EQ(lastError(), "DATABASE_ERRORNo Database opened");
  EXPECT_EQ(db.Execute("select 1"), nullptr);
  EXPECT_EQ(db.ExecuteScalar("select 1"), 0);
  EXPECT_FALSE(db.ExecuteQuery("select 1").IsOk());
  EXPECT_FALSE(db.PrepareStatement("select 1").IsOk());
  EXPECT_EQ(db.Prepare("select 1"), nullptr);
  EXPECT_EQ(db.GetDatabaseHandle(), nullptr);
  EXPECT_FALSE(db.CheckDatabase());
}

// The names are compared exactly, including the space in SQLITE OOBIG. Extended codes carry the
// basic code in the low byte: 266 is 10 + 1 * 256 and 5130 is 10 + 20 * 256. 1000 is the wrapper's
// own code, and 2067 is an extended code that has no name here.
TEST(SqliteErrorText, CodeNameThenMessage) {
  struct Case {
    int code;
    const char* name;
  } cases[] = {
      {0, "SQLITE_OK"},         {5, "SQLITE_BUSY"},          {18, "SQLITE OOBIG"},
      {26, "SQLITE_NOTADB"},    {27, "UNKNOWN_ERROR"},       {100, "SQLITE_ROW"},
      {101, "SQLITE_DONE"},     {266, "SQLITE_IOERR_READ"},  {5130, "SQLITE_IOERR_SHMLOCK"},
      {1000, "DATABASE_ERROR"}, {2067, "UNKNOWN_ERROR"},     {-1, "UNKNOWN_ERROR"},
  };
  for (const Case& c : cases) EXPECT_STREQ(CSqliteDatabase::ErrorCodeAsString(c.code), c.name) << c.code;
  CSqliteDatabase::error(14, "unable to open");
  EXPECT_EQ(lastError(), "SQLITE_CANTOPENunable to open");
  // Without a message the text is the name alone.
  CSqliteDatabase::error(1000, nullptr);
  EXPECT_EQ(lastError(), "DATABASE_ERROR");
}

// A connection used off the main thread keeps its failures apart from the main thread's.
TEST_F(SqliteDatabaseTest, EachThreadReadsItsOwnLastError) {
  makeDatabase(path(), kRawKey, 1);
  std::mutex mutex;
  std::condition_variable changed;
  int step = 0;
  // Tests for at least the wanted step, so a signal sent before the wait began is not missed.
  auto waitFor = [&](int wanted) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return step >= wanted; });
  };
  auto advance = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    ++step;
    changed.notify_all();
  };
  std::string workerSaw;
  std::thread worker([&] {
    CSqliteDatabase* db = CSqliteDatabase::Create(path().c_str(), kRawKey);
    if (db) {
      db->Execute("select * from missing");
      advance();  // 1: the worker's error is recorded
      waitFor(2);
      // Read after the main thread has recorded a different error; a shared buffer would show that
      // one here.
      workerSaw = lastError();
      db->Close();
    }
  });
  waitFor(1);
  CSqliteDatabase unopened;
  // An unopened database is a quick way to an error that involves no file.
  unopened.ExecuteUpdate("select 1");
  EXPECT_EQ(lastError(), "DATABASE_ERRORNo Database opened");
  advance();  // 2: the main thread's error is recorded
  // The join also makes the worker's write to workerSaw visible to the check below.
  worker.join();
  EXPECT_EQ(workerSaw, "SQLITE_ERRORno such table: missing");

  // Both threads failing at once: each text stays whole and its own.
  const std::string longText(200, 'w');
  std::thread hammer([&] {
    // The worker's text is 200 characters long and the main thread's is short or absent, so any
    // mixing changes the length or the content. Both loops stop at the first mismatch, to avoid
    // thousands of equal reports.
    for (int i = 0; i < 20000; ++i) {
      CSqliteDatabase::error(1000, longText.c_str());
      if (std::string(CSqliteDatabase::GetLastError()) != "DATABASE_ERROR" + longText) {
        ADD_FAILURE() << "worker read another thread's text";
        return;
      }
    }
  });
  for (int i = 0; i < 20000; ++i) {
    CSqliteDatabase::error(14, i % 2 ? "short" : nullptr);
    if (lastError() != (i % 2 ? "SQLITE_CANTOPENshort" : "SQLITE_CANTOPEN")) {
      ADD_FAILURE() << "main thread read another thread's text";
      break;
    }
  }
  hammer.join();
}

// Linking plain SQLite beside the codec build links cleanly and crashes at run time.
TEST(SqliteLibrary, OnlyTheCodecBuildIsLoaded) {
  // On Linux this file lists the libraries mapped into the running process, so it shows what was
  // really loaded and not just what was linked.
  std::string maps = zortest::readFile("/proc/self/maps");
  EXPECT_NE(maps.find("libsqlcipher"), std::string::npos);
  EXPECT_EQ(maps.find("libsqlite3"), std::string::npos);
}

TEST(SqliteLibrary, VersionAndLifecycle) {
  // Compares the loaded library with the header used at compile time, so a pair from different
  // releases fails here.
  EXPECT_STREQ(CSqliteDatabase::GetVersion(), SQLITE_VERSION);
  EXPECT_NE(std::string(CSqliteDatabase::GetSourceId()), "");
  CSqliteDatabase::error(1000, "before");
  CSqliteDatabase::Initialize();
  // Initialize must not wipe an error that was recorded before it.
  EXPECT_EQ(lastError(), "DATABASE_ERRORbefore");
}

}  // namespace
