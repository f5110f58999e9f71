// Moving a database's content: backup to and restore from another file, and rekeying, which the
// codec does in place only between two keys (plain to enciphered and back goes through an
// exported copy that replaces the file).
#include <sqlite3.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteInternal.h"

namespace {

constexpr int kBusyWaitMs = 250;
// About five seconds of a busy database in a row, then the copy gives up.
constexpr int kMaxBusyWaits = 20;

bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// Whether a fresh connection reads the file's schema with the key.
bool opensWithKey(const char* path, const char* key) {
  sqlite3* handle = sqliteinternal::OpenHandle(path, key, SQLITE_OPEN_READONLY);
  if (!handle) return false;
  int rc = sqlite3_exec(handle, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) CSqliteDatabase::error(rc, sqlite3_errmsg(handle));
  sqlite3_close(handle);
  return rc == SQLITE_OK;
}

void removeCopy(const std::string& path) {
  unlink(path.c_str());
  unlink((path + "-journal").c_str());
}

}  // namespace

bool CSqliteDatabase::Backup(const char* targetFile, const char* key, const char* databaseName) {
  return copyDatabase(CopyDirection::kBackup, nullptr, targetFile, key, databaseName);
}

bool CSqliteDatabase::Backup(CSqliteBackupProgress& progress, const char* targetFile, const char* key,
                             const char* databaseName) {
  return copyDatabase(CopyDirection::kBackup, &progress, targetFile, key, databaseName);
}

bool CSqliteDatabase::Restore(const char* sourceFile, const char* key, const char* databaseName) {
  return copyDatabase(CopyDirection::kRestore, nullptr, sourceFile, key, databaseName);
}

bool CSqliteDatabase::Restore(CSqliteBackupProgress& progress, const char* sourceFile, const char* key,
                              const char* databaseName) {
  return copyDatabase(CopyDirection::kRestore, &progress, sourceFile, key, databaseName);
}

bool CSqliteDatabase::copyDatabase(CopyDirection direction, CSqliteBackupProgress* progress, const char* file,
                                   const char* key, const char* databaseName) {
  if (!CheckDatabase()) return false;
  const bool restore = direction == CopyDirection::kRestore;
  const char* name = databaseName ? databaseName : "main";
  // Read-only for a restore: opening a missing source must not create an empty database that
  // would then replace ours.
  int flags = restore ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  sqlite3* other = nullptr;
  int rc = file ? sqlite3_open_v2(file, &other, flags, nullptr) : SQLITE_CANTOPEN;
  if (rc != SQLITE_OK) {
    sqlite3_close(other);
    error(rc, "Database open failed");
    return false;
  }
  if (key && *key) {
    rc = sqlite3_key(other, key, static_cast<int>(std::strlen(key)));
    if (rc != SQLITE_OK) {
      error(rc, sqlite3_errmsg(other));
      sqlite3_close(other);
      return false;
    }
  }
  sqlite3* self = m_connection->GetHandle();
  sqlite3* target = restore ? self : other;
  sqlite3_backup* backup =
      restore ? sqlite3_backup_init(self, name, other, "main") : sqlite3_backup_init(other, "main", self, name);
  if (!backup) {
    error(sqlite3_errcode(target), sqlite3_errmsg(target));
    sqlite3_close(other);
    return false;
  }

  int busyInARow = 0;
  bool stopped = false;
  for (;;) {
    rc = sqlite3_backup_step(backup, m_backupPageCount);
    bool busy = isBusy(rc);
    busyInARow = busy ? busyInARow + 1 : 0;
    if (busyInARow > kMaxBusyWaits) break;
    if (rc != SQLITE_OK && rc != SQLITE_DONE && !busy) break;
    if (progress && !progress->Progress(sqlite3_backup_pagecount(backup), sqlite3_backup_remaining(backup)) &&
        rc != SQLITE_DONE) {
      stopped = true;
      break;
    }
    if (rc == SQLITE_DONE) break;
    if (busy) sqlite3_sleep(kBusyWaitMs);
  }
  // An unfinished copy is rolled back: the target keeps what it had.
  int finish = sqlite3_backup_finish(backup);
  bool done = rc == SQLITE_DONE && finish == SQLITE_OK;
  if (stopped)
    error(kDatabaseError, restore ? "Restore cancelled" : "Backup cancelled");
  else if (busyInARow > kMaxBusyWaits)
    error(rc, restore ? "Source database is busy" : "Database is busy");
  else if (!done)
    error(rc == SQLITE_DONE ? finish : rc, sqlite3_errmsg(target));
  sqlite3_close(other);
  return done;
}

bool CSqliteDatabase::ReKey(const char* newKey) {
  if (!CheckDatabase()) return false;
  const bool wantKey = newKey && *newKey;
  if (!m_isEncrypted && !wantKey) return true;  // plain stays plain
  if (!m_isEncrypted || !wantKey) return reKeyByExport(newKey);

  // The codec's rekey reports success even when it could not rewrite the pages (a wrong key,
  // a busy file); afterwards the connection would write pages the file's key cannot read. So:
  // prove the current key reads, hold the file exclusively, and check the result.
  if (ExecuteUpdate("select count(*) from sqlite_master") < 0) return false;
  if (ExecuteUpdate("begin exclusive transaction") < 0) return false;
  sqlite3* handle = m_connection->GetHandle();
  int rc = sqlite3_rekey(handle, newKey, static_cast<int>(std::strlen(newKey)));
  if (rc != SQLITE_OK) {
    error(rc, sqlite3_errmsg(handle));
    ExecuteUpdate("rollback transaction");
    return false;
  }
  if (ExecuteUpdate("commit transaction") < 0) ExecuteUpdate("rollback transaction");
  const char* path = sqlite3_db_filename(handle, "main");
  if (path && *path && !opensWithKey(path, newKey)) {
    // Its pages and its write key no longer agree: keep it from writing more.
    m_isOpen = false;
    error(kDatabaseError, "Rekey failed; the database was closed");
    return false;
  }
  return true;
}

bool CSqliteDatabase::reKeyByExport(const char* newKey) {
  sqlite3* handle = m_connection->GetHandle();
  const char* mainFile = sqlite3_db_filename(handle, "main");
  if (!mainFile || !*mainFile) {
    error(kDatabaseError, "Rekey needs a database file");
    return false;
  }
  // The file is replaced and the connection reopened: nothing may still use the old one.
  if (m_connection->GetRefCount() != 1 || sqlite3_next_stmt(handle, nullptr)) {
    error(kDatabaseError, "Rekey needs a database without open record sets or statements");
    return false;
  }
  const std::string path = mainFile;
  const std::string copy = path + "-rekey";
  removeCopy(copy);

  CSqliteRecordSet mode = ExecuteQuery("pragma journal_mode");
  const bool writeAheadLog = mode.IsOk() && mode.GetString(0, "") == std::string("wal");
  mode.Finalize();

  // The key goes in as a bound value: it never becomes part of any SQL text.
  sqlite3_stmt* attach = Prepare("attach database ?1 as zor_rekey key ?2");
  if (!attach) return false;
  sqlite3_bind_text(attach, 1, copy.c_str(), -1, SQLITE_STATIC);
  sqlite3_bind_text(attach, 2, newKey ? newKey : "", -1, SQLITE_STATIC);
  int rc = sqlite3_step(attach);
  sqlite3_finalize(attach);
  if (rc != SQLITE_DONE) {
    error(rc, sqlite3_errmsg(handle));
    removeCopy(copy);
    return false;
  }
  bool exported = ExecuteUpdate("select sqlcipher_export('zor_rekey')") >= 0;
  ExecuteUpdate("detach database zor_rekey");
  if (!exported || !opensWithKey(copy.c_str(), newKey)) {
    removeCopy(copy);
    return false;
  }
  // Renamed while the old connection is still open, so that a failure leaves it working.
  if (std::rename(copy.c_str(), path.c_str()) != 0) {
    error(SQLITE_CANTOPEN, "Rekey could not replace the database file");
    removeCopy(copy);
    return false;
  }
  sqlite3_close(handle);
  m_connection->ReplaceHandle(nullptr);
  m_isEncrypted = false;
  sqlite3* reopened = sqliteinternal::OpenHandle(path.c_str(), newKey, m_openFlags);
  if (!reopened) return false;
  m_connection->ReplaceHandle(reopened);
  m_isEncrypted = newKey && *newKey;
  if (!configure(reopened)) return false;
  if (writeAheadLog) ExecuteUpdate("pragma journal_mode=wal");
  return true;
}
