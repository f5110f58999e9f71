// Helpers for the database tests: keys, fixtures built with our own API, and checks through
// independent programs (plain SQLite from Python's standard library, the codec's command line).
#pragma once
#include <gtest/gtest.h>
#include <string>
#include "fixtures/TempDir.h"
#include "sqlite/SqliteDatabase.h"

namespace sqlitetest {

// Raw 32-byte keys skip the codec's key derivation (tens of milliseconds per open).
extern const char* const kRawKey;
extern const char* const kOtherRawKey;

std::string lastError();

// Opens (read-write, create) or fails the test.
CSqliteDatabase* open(const std::string& path, const char* key);

// A database file with table t(id integer primary key, name text, score real) holding the
// given number of rows: (1, 'name1', 1.5), (2, 'name2', 3.0), ...
void makeDatabase(const std::string& path, const char* key, int rows);

// The rows of t as "id:name;" text through a fresh connection, or "error:<text>".
std::string readNames(const std::string& path, const char* key);

// Whether plain SQLite (no codec) reads the schema of the file.
bool plainSqliteReads(const std::string& path);

// Output of the codec's command line for the SQL after keying; empty when it is not installed
// (hasCommandLine() tells).
bool hasCommandLine();
std::string commandLine(const std::string& path, const char* key, const std::string& sql);

// Number of open descriptors of this process on the file.
int openDescriptors(const std::string& path);

// A test on "data.db" in a fresh directory, keyed with kRawKey and open as db for the test.
class OpenDatabaseTest : public ::testing::Test {
protected:
  // Rows of table t made (by makeDatabase) before opening; then the schema SQL run on db.
  virtual int rowsOfT() const { return 0; }
  virtual const char* schema() const { return nullptr; }
  void SetUp() override;
  void TearDown() override;
  std::string path() const { return dir.file("data.db"); }

  zortest::TempDir dir;
  CSqliteDatabase* db = nullptr;
};

}  // namespace sqlitetest
