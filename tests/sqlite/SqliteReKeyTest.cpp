// Moving a database to a new key, and keeping the key out of every text the wrapper produces.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>
#include "SqliteTestSupport.h"
#include "androidhost/AndroidLog.h"

using namespace sqlitetest;

namespace {

// Moves database files from one key to another and checks that the move reaches the file, and that
// a refused move changes nothing. The usual path is makeDatabase, open, ReKey on the open
// connection, Close, and then a fresh look at the file through readNames, plainSqliteReads or the
// command line. Looking again from outside matters because the connection that did the move
// already holds the new key. Failures are read from lastError(), which a later failure overwrites,
// so each one is checked or stored before the next call. The temporary directory gives each test
// files of its own.
class SqliteReKeyTest : public ::testing::Test {
protected:
  std::string path() const { return dir.file("data.db"); }
  zortest::TempDir dir;
};

TEST_F(SqliteReKeyTest, EveryMoveBetweenKeysAndPlainReallyHappens) {
  struct Case {
    const char* name;
    const char* from;
    const char* to;
  } cases[] = {
      {"key to key", kRawKey, kOtherRawKey},
      {"plain to key", "", kOtherRawKey},
      {"key to plain", kRawKey, ""},
      {"plain to plain", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A file for each case, named after it, keeps one move from building on the result of another.
    std::string file = dir.file(std::string(c.name) + ".db");
    makeDatabase(file, c.from, 2);
    CSqliteDatabase* db = open(file, c.from);
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->ReKey(c.to)) << lastError();
    // The same object goes on working, now under the new key.
    EXPECT_EQ(db->ExecuteUpdate("insert into t(name) values('after')"), 1) << lastError();
    db->Close();
    // The two rows made at the start and the one inserted after ReKey must all be there: the move
    // carried the old content over, and the later write went to the same file.
    EXPECT_EQ(readNames(file, c.to), "1:name1;2:name2;3:after;");
    // Plain SQLite must read the file in exactly those cases that end plain, which tells real
    // encryption from a ReKey that merely reports success.
    EXPECT_EQ(plainSqliteReads(file), *c.to == '\0');
    // Compared as strings, since comparing the pointers would compare addresses. When both sides
    // are equal the old key rightly goes on working, so the check is left out.
    if (std::string(c.from) != c.to) {
      EXPECT_EQ(readNames(file, c.from), "error:SQLITE_NOTADBfile is encrypted or is not a database");
    }
    EXPECT_NE(access((file + "-rekey").c_str(), F_OK), 0) << "no copy left behind";
  }
}

TEST_F(SqliteReKeyTest, PassphraseSetByReKeyOpensInTheCommandLine) {
  const char* passphrase = "new secret";
  makeDatabase(path(), "", 1);
  CSqliteDatabase* db = open(path(), "");
  ASSERT_NE(db, nullptr);
  ASSERT_TRUE(db->ReKey(passphrase)) << lastError();
  db->Close();
  EXPECT_FALSE(plainSqliteReads(path()));
  // The skip ends the test here, so the checks that need no external program come first. What
  // follows has a separate program open the file by the passphrase, which shows that both derive
  // the same key from it.
  if (!hasCommandLine()) GTEST_SKIP() << "codec command line not installed";
  EXPECT_EQ(commandLine(path(), passphrase, "select name from t;"), "name1\n");
}

struct Twice : CScalarFunction {
  void Execute(CScalarFunctionContext& ctx) override { ctx.SetResult(ctx.GetInt(0) * 2); }
};

TEST_F(SqliteReKeyTest, ReopenedConnectionKeepsItsFunctions) {
  makeDatabase(path(), "", 1);
  CSqliteDatabase* db = open(path(), "");
  ASSERT_NE(db, nullptr);
  // Declared before ReKey and alive until after Close, because the connection calls this very
  // object.
  Twice twice;
  ASSERT_TRUE(db->CreateFunction("twice", 1, twice));
  ASSERT_TRUE(db->ReKey(kRawKey)) << lastError();
  // The function was registered before the move and is not registered again, so the answer 21 * 2
  // = 42 shows that ReKey carried the registration over.
  EXPECT_EQ(db->ExecuteScalar("select twice(21)"), 42) << lastError();
  db->Close();
}

TEST_F(SqliteReKeyTest, RefusalsLeaveTheDatabaseUnderItsOldKey) {
  makeDatabase(path(), kRawKey, 1);
  CSqliteDatabase* db = open(path(), kRawKey);
  ASSERT_NE(db, nullptr);
  // The file is replaced when leaving the codec: a live record set would lose its connection.
  CSqliteRecordSet* rs = db->Execute("select * from t");
  EXPECT_FALSE(db->ReKey(""));
  EXPECT_EQ(lastError(), "DATABASE_ERRORRekey needs a database without open record sets or statements");
  // Released before the next attempt; otherwise that one would be refused for the open record set
  // and never meet the lock.
  rs->Release();

  // Another connection reading keeps the file from being rewritten in place.
  CSqliteDatabase* reader = open(path(), kRawKey);
  ASSERT_NE(reader, nullptr);
  reader->Begin();
  // Reading inside the open transaction takes a shared lock that lasts until Commit. Begin alone
  // would not be sure to block the other connection.
  EXPECT_EQ(reader->ExecuteScalar("select count(*) from t"), 1);
  // Without a waiting time the lock conflict is reported at once as SQLITE_BUSY.
  db->SetBusyTimeout(0);
  EXPECT_FALSE(db->ReKey(kOtherRawKey));
  EXPECT_EQ(lastError(), "SQLITE_BUSYdatabase is locked");
  reader->Commit();
  reader->Close();

  // After both refusals the same connection must still write under the old key, and the file must
  // still open with it.
  EXPECT_EQ(db->ExecuteUpdate("insert into t(name) values('still')"), 1) << lastError();
  db->Close();
  EXPECT_EQ(readNames(path(), kRawKey), "1:name1;2:still;");
}

TEST_F(SqliteReKeyTest, WrongKeyCannotRekey) {
  makeDatabase(path(), kRawKey, 1);
  struct Case {
    const char* name;
    const char* newKey;
  } cases[] = {{"to another key", kOtherRawKey}, {"to plain", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opening succeeds even with a wrong key. The mismatch first shows when ReKey has to read the
    // file, as SQLITE_NOTADB.
    CSqliteDatabase* db = open(path(), "x'0000000000000000000000000000000000000000000000000000000000000000'");
    ASSERT_NE(db, nullptr);
    EXPECT_FALSE(db->ReKey(c.newKey));
    EXPECT_EQ(lastError(), "SQLITE_NOTADBfile is encrypted or is not a database");
    db->Close();
    // The right key still reads the row, so the failed attempt wrote nothing, and the next case
    // starts from the same file.
    EXPECT_EQ(readNames(path(), kRawKey), "1:name1;");
  }
}

TEST_F(SqliteReKeyTest, TheKeyNeverAppearsInErrorsOrTheLog) {
  // Both passphrases contain the word "needle", so a single search finds either of them, even if
  // only that part of one leaks into a text.
  const char* secret = "Pa55-unique-needle";
  const char* newSecret = "N3w-unique-needle";
  // Drops lines of earlier tests, so that the log searched below comes from this one.
  androidhost::clearLogLines();
  makeDatabase(path(), secret, 1);
  CSqliteDatabase* db = open(path(), secret);
  ASSERT_NE(db, nullptr);
  std::vector<std::string> texts;
  db->ExecuteUpdate("select * from missing");
  texts.push_back(lastError());
  CSqliteRecordSet* rs = db->Execute("select * from t");
  db->ReKey("");  // refused: a record set is open
  texts.push_back(lastError());
  rs->Release();
  // The target lies in a directory this test never creates, so the failure happens while the new
  // passphrase is among the arguments.
  db->Backup(dir.file("missing/copy.db").c_str(), newSecret);
  texts.push_back(lastError());
  ASSERT_TRUE(db->ReKey(newSecret));
  db->Close();
  // ReKey has replaced the passphrase, so the former one is now the wrong key and provokes errors
  // on reading and on a further ReKey.
  CSqliteDatabase* wrong = open(path(), secret);
  wrong->Execute("select * from t");
  texts.push_back(lastError());
  wrong->ReKey(newSecret);
  texts.push_back(lastError());
  wrong->Close();
  for (const androidhost::LogLine& line : androidhost::recentLogLines()) texts.push_back(line.text);
  for (const std::string& text : texts) {
    EXPECT_EQ(text.find("needle"), std::string::npos) << text;
  }
}

}  // namespace
