// Backup to and restore from other files, with progress, cancelling and busy databases.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>
#include <chrono>
#include <functional>
#include <vector>
#include "SqliteTestSupport.h"

using namespace sqlitetest;

namespace {

// Works on an open database with three named rows in t, plus a table of random bytes that spreads
// the file over several pages.
class SqliteBackupTest : public OpenDatabaseTest {
protected:
  int rowsOfT() const override { return 3; }
  // Enough pages for several steps of one page.
  const char* schema() const override { return "create table big(b); insert into big values(randomblob(8000))"; }
  // Reads by path and key instead of through db, so it shows what the file holds.
  std::string names() { return readNames(path(), kRawKey); }
};

// Notes each report and asks for a stop by returning false on call number stopAfter. With
// stopAfter 2, the first call sees 1 < 2 and goes on, and the second sees 2 < 2 and stops.
struct Recorder : CSqliteBackupProgress {
  std::vector<int> remaining;
  int total = 0;
  size_t stopAfter = 1000;
  bool Progress(int totalPages, int remainingPages) override {
    total = totalPages;
    remaining.push_back(remainingPages);
    return remaining.size() < stopAfter;
  }
};

TEST_F(SqliteBackupTest, BackupWritesAFileUnderItsOwnKey) {
  struct Case {
    const char* name;
    const char* key;
    bool plain;
  } cases[] = {{"other key", kOtherRawKey, false}, {"same key", kRawKey, false}, {"no key", "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string target = dir.file(std::string(c.name) + ".db");
    ASSERT_TRUE(db->Backup(target.c_str(), c.key)) << lastError();
    EXPECT_EQ(readNames(target, c.key), "1:name1;2:name2;3:name3;");
    // Plain SQLite can read just the copy made with the empty key; the source's own key does not
    // carry over to the target.
    EXPECT_EQ(plainSqliteReads(target), c.plain);
  }
}

TEST_F(SqliteBackupTest, ProgressReportsEveryStep) {
  Recorder progress;
  // With one page per step the numbers can be predicted: a total of 6 pages would report 5, 4, 3,
  // 2, 1, 0.
  db->SetBackupRestorePageCount(1);
  ASSERT_TRUE(db->Backup(progress, dir.file("copy.db").c_str(), kOtherRawKey)) << lastError();
  ASSERT_GT(progress.remaining.size(), 3u);
  // The report follows the copy of a page, so the first one already counts that page as done.
  EXPECT_EQ(progress.remaining.front(), progress.total - 1);
  EXPECT_EQ(progress.remaining.back(), 0);
  for (size_t i = 1; i < progress.remaining.size(); ++i) EXPECT_EQ(progress.remaining[i], progress.remaining[i - 1] - 1);
}

TEST_F(SqliteBackupTest, RestoreReplacesTheContent) {
  std::string copy = dir.file("copy.db");
  ASSERT_TRUE(db->Backup(copy.c_str(), kOtherRawKey));
  // Changes the live data in two ways after the copy, so the restore has to bring back row 1 and
  // also drop the new row.
  db->ExecuteUpdate("delete from t where id = 1; insert into t(name) values('later')");
  ASSERT_TRUE(db->Restore(copy.c_str(), kOtherRawKey)) << lastError();
  EXPECT_EQ(db->ExecuteScalar("select count(*) from t where name = 'later'"), 0);
  EXPECT_EQ(names(), "1:name1;2:name2;3:name3;");
}

TEST_F(SqliteBackupTest, FailedRestoresLeaveTheDatabaseAlone) {
  std::string copy = dir.file("copy.db");
  ASSERT_TRUE(db->Backup(copy.c_str(), kOtherRawKey));
  struct Case {
    const char* name;
    std::string file;
    const char* key;
    const char* error;
  } cases[] = {
      {"missing file", dir.file("missing.db"), kOtherRawKey, "SQLITE_CANTOPENDatabase open failed"},
      {"wrong key", copy, kRawKey, "SQLITE_NOTADBfile is encrypted or is not a database"},
  };
  // Added after the copy was made, so it would vanish if any part of a failed restore took effect.
  db->ExecuteUpdate("insert into t(name) values('kept')");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(db->Restore(c.file.c_str(), c.key));
    EXPECT_EQ(lastError(), c.error);
    EXPECT_EQ(db->ExecuteScalar("select count(*) from t where name = 'kept'"), 1);
  }
  // SQLite's default open mode creates a file that does not exist, so the source has to be opened
  // in a way that does not.
  EXPECT_NE(access(dir.file("missing.db").c_str(), F_OK), 0) << "a missing source must not be created";
}

TEST_F(SqliteBackupTest, CancelledCopiesFailAndChangeNothing) {
  db->SetBackupRestorePageCount(1);
  Recorder stopBackup;
  stopBackup.stopAfter = 2;
  std::string target = dir.file("cancelled.db");
  EXPECT_FALSE(db->Backup(stopBackup, target.c_str(), kOtherRawKey));
  EXPECT_EQ(lastError(), "DATABASE_ERRORBackup cancelled");
  EXPECT_EQ(stopBackup.remaining.size(), 2u);
  // The target can be opened but has no table t, so the pages copied before the stop did not stay
  // behind as half a database.
  EXPECT_EQ(readNames(target, kOtherRawKey), "error:SQLITE_ERRORno such table: t");

  std::string copy = dir.file("copy.db");
  ASSERT_TRUE(db->Backup(copy.c_str(), kOtherRawKey));
  db->ExecuteUpdate("insert into t(name) values('kept')");
  // Stops after two pages have been copied over the live database; the row 'kept', which the copy
  // lacks, shows that they were undone.
  Recorder stopRestore;
  stopRestore.stopAfter = 2;
  EXPECT_FALSE(db->Restore(stopRestore, copy.c_str(), kOtherRawKey));
  EXPECT_EQ(lastError(), "DATABASE_ERRORRestore cancelled");
  EXPECT_EQ(db->ExecuteScalar("select count(*) from t where name = 'kept'"), 1);
}

double secondsOf(const std::function<void()>& f) {
  // The steady clock does not jump when the system time is changed.
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// This connection's own write transaction keeps the source busy for as long as the copy waits.
TEST_F(SqliteBackupTest, BackupOfABusySourceGivesUp) {
  db->Begin();
  db->ExecuteUpdate("insert into t(name) values('pending')");
  // Starts as true, so the false checked below must come from Backup itself.
  bool ok = true;
  double seconds = secondsOf([&] { ok = db->Backup(dir.file("copy.db").c_str(), kOtherRawKey); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(lastError(), "SQLITE_BUSYDatabase is busy");
  // An upper bound alone: the copy may wait for the source, but must not wait forever.
  EXPECT_LT(seconds, 10);
  db->Rollback();
}

TEST_F(SqliteBackupTest, RestoreFromALockedSourceGivesUp) {
  std::string copy = dir.file("copy.db");
  ASSERT_TRUE(db->Backup(copy.c_str(), kOtherRawKey));
  CSqliteDatabase* holder = open(copy, kOtherRawKey);
  ASSERT_NE(holder, nullptr);
  // An exclusive lock keeps other connections from reading the file, so the restore cannot take
  // its first page.
  holder->Begin(CSqliteDatabase::kExclusive);
  bool ok = true;
  double seconds = secondsOf([&] { ok = db->Restore(copy.c_str(), kOtherRawKey); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(lastError(), "SQLITE_BUSYSource database is busy");
  // More than 4 seconds shows that the restore keeps trying for a while and does not fail at the
  // first busy answer; the limit of 10 shows that it gives up.
  EXPECT_GT(seconds, 4);
  EXPECT_LT(seconds, 10);
  holder->Rollback();
  holder->Close();
  EXPECT_EQ(names(), "1:name1;2:name2;3:name3;");
}

}  // namespace
