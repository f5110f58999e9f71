/*
 * Builds small keyed databases through the wrapper under test and examines the resulting files
 * from outside it. makeDatabase() writes and closes a file, readNames() reads it back through a
 * new connection, and the fixture joins such a file with an open connection for the test. The
 * outside checks go through run(), which hands a script to a shell command and collects its
 * output, or through /proc/self/fd, so they need a Linux system.
 */
#include "SqliteTestSupport.h"
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <dirent.h>
#include <unistd.h>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace sqlitetest {

const char* const kRawKey = "x'00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff'";
const char* const kOtherRawKey = "x'ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100'";

std::string lastError() { return CSqliteDatabase::GetLastError(); }

// ASSERT_NE needs a function returning void, so a failure is only recorded here and null is
// returned; callers check for it.
CSqliteDatabase* open(const std::string& path, const char* key) {
  CSqliteDatabase* db = CSqliteDatabase::Create(path.c_str(), key);
  EXPECT_NE(db, nullptr) << lastError();
  return db;
}

void makeDatabase(const std::string& path, const char* key, int rows) {
  CSqliteDatabase* db = open(path, key);
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(db->ExecuteUpdate("create table t(id integer primary key, name text, score real)"), 0)
      << lastError();
  // One transaction covers all the inserts; without it SQLite would commit, and sync, each row
  // separately.
  db->Begin();
  CSqliteStatement insert = db->PrepareStatement("insert into t values(?, ?, ?)");
  for (int i = 1; i <= rows; ++i) {
    std::string name = "name" + std::to_string(i);
    insert.Bind(1, i);
    insert.Bind(2, name.c_str());
    insert.Bind(3, 1.5 * i);
    ASSERT_EQ(insert.ExecuteUpdate(), 1) << lastError();
  }
  db->Commit();
  insert.Finalize();
  db->Close();
}

std::string readNames(const std::string& path, const char* key) {
  // Opening read-only means that asking about a missing file cannot create it. Two rows come back
  // as "1:name1;2:name2;".
  CSqliteDatabase* db = CSqliteDatabase::Create(path.c_str(), key, SQLITE_OPEN_READONLY);
  if (!db) return "error:" + lastError();
  std::string names;
  CSqliteRecordSet* rs = db->Execute("select id, name from t order by id");
  if (!rs) {
    names = "error:" + lastError();
  } else {
    while (rs->NextRow()) names += std::to_string(rs->GetInt(0)) + ":" + rs->GetAsString(1) + ";";
    rs->Release();
  }
  db->Close();
  return names;
}

namespace {

// popen() gives a pipe in one direction only, so the input goes through a temporary file, which
// lives until this function returns. Error output is merged in, so callers see why a command
// failed.
std::string run(const std::string& command, const std::string& input) {
  zortest::TempDir dir;
  std::string inputFile = dir.file("input.sql");
  zortest::writeFile(inputFile, input);
  std::string full = command + " < '" + inputFile + "' 2>&1";
  FILE* pipe = popen(full.c_str(), "r");
  if (!pipe) return "popen failed";
  std::string output;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

}  // namespace

bool plainSqliteReads(const std::string& path) {
  // connect() alone does not read the file; the query on sqlite_master forces it, and an encrypted
  // file then raises DatabaseError.
  std::string script =
      "import sqlite3, sys\n"
      "try:\n"
      "    sqlite3.connect(sys.argv[1]).execute('select count(*) from sqlite_master').fetchall()\n"
      "    print('readable')\n"
      "except sqlite3.DatabaseError as e:\n"
      "    print('refused', e)\n";
  std::string output = run("python3 - '" + path + "'", script);
  // Any other output means Python itself did not run properly, which must not pass for a refusal.
  EXPECT_TRUE(output.find("readable") == 0 || output.find("refused") == 0) << output;
  return output.find("readable") == 0;
}

bool hasCommandLine() { return access("/usr/bin/sqlcipher", X_OK) == 0; }

std::string commandLine(const std::string& path, const char* key, const std::string& sql) {
  std::string input;
  // The key has to be set before a statement touches the database. Double quotes enclose it
  // because a raw key contains single quotes itself.
  if (key && *key) input = std::string("PRAGMA key = \"") + key + "\";\n";
  return run("sqlcipher -batch '" + path + "'", input + sql + "\n");
}

int openDescriptors(const std::string& path) {
  char wanted[PATH_MAX];
  // The links in /proc/self/fd hold resolved paths, so the wanted path is resolved too. A file
  // that does not exist counts as 0, while -1 means the descriptors could not be listed.
  if (!realpath(path.c_str(), wanted)) return 0;
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return -1;
  while (dirent* entry = readdir(dir)) {
    std::string link = std::string("/proc/self/fd/") + entry->d_name;
    char target[PATH_MAX];
    // readlink() does not terminate its result, so one byte is kept back for the zero.
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = '\0';
    if (std::string(target) == wanted) ++count;
  }
  closedir(dir);
  return count;
}

void OpenDatabaseTest::SetUp() {
  if (rowsOfT() > 0) makeDatabase(path(), kRawKey, rowsOfT());
  db = open(path(), kRawKey);
  ASSERT_NE(db, nullptr);
  if (schema()) {
    ASSERT_GE(db->ExecuteUpdate(schema()), 0) << lastError();
  }
}

void OpenDatabaseTest::TearDown() {
  // TearDown() runs even after a fatal failure in SetUp(), when db may still be null.
  if (db) db->Close();
}

}  // namespace sqlitetest
