/*
 * Sizes, writes and moves an open SQLite BLOB through a shared handle, which m_holds keeps
 * together with its connection. Write(), GetSize() and Rebind() first pass CheckBlob(), which
 * needs both references usable, and failures go to CSqliteDatabase::error. Finalize() ends the
 * handle for every copy at once, because they share the reference it invalidates.
 */
#include "sqlite/SqliteBlob.h"
#include <sqlite3.h>
#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteInternal.h"

CSqliteBlob::CSqliteBlob() : m_writable(false) {}

CSqliteBlob::CSqliteBlob(CSqliteDatabaseReference* db, CSqliteBlobReference* blob, bool writable)
    : m_holds(db, blob), m_writable(writable) {}

bool CSqliteBlob::IsOk() const { return sqliteholds::Usable(m_holds.ref()); }

bool CSqliteBlob::CheckBlob() const {
  return sqliteinternal::Check(sqliteholds::Usable(m_holds.db()) && sqliteholds::Usable(m_holds.ref()),
                               "Invalid BLOB handle");
}

bool CSqliteBlob::Write(const unsigned char* buffer, int length, int offset) {
  if (!CheckBlob()) return false;
  if (!m_writable) {
    CSqliteDatabase::error(CSqliteDatabase::kDatabaseError, "Invalid BLOB handle");
    return false;
  }
  int rc = sqlite3_blob_write(m_holds.ref()->GetHandle(), buffer, length, offset);
  if (rc != SQLITE_OK) {
    CSqliteDatabase::error(rc, sqlite3_errmsg(m_holds.db()->GetHandle()));
    return false;
  }
  return true;
}

int CSqliteBlob::GetSize() const { return CheckBlob() ? sqlite3_blob_bytes(m_holds.ref()->GetHandle()) : 0; }

bool CSqliteBlob::Rebind(int64_t rowId) {
  if (!CheckBlob()) return false;
  // A failed reopen aborts the handle inside SQLite: later writes through it fail too, and a new
  // BLOB has to be opened.
  int rc = sqlite3_blob_reopen(m_holds.ref()->GetHandle(), rowId);
  if (rc != SQLITE_OK) {
    CSqliteDatabase::error(rc, sqlite3_errmsg(m_holds.db()->GetHandle()));
    return false;
  }
  return true;
}

void CSqliteBlob::Finalize() {
  if (sqliteholds::Usable(m_holds.ref())) {
    if (sqliteholds::Usable(m_holds.db())) {
      int rc = sqlite3_blob_close(m_holds.ref()->GetHandle());
      if (rc != SQLITE_OK) CSqliteDatabase::error(rc, sqlite3_errmsg(m_holds.db()->GetHandle()));
    } else {
      CSqliteDatabase::error(CSqliteDatabase::kDatabaseError, "Finalize failed");
    }
    // Done even after a close error, since sqlite3_blob_close frees the handle regardless and it
    // must not be used again.
    m_holds.ref()->Invalidate();
  }
  m_holds.Release();
}
