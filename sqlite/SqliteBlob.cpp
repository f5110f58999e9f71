#include "sqlite/SqliteBlob.h"
#include <sqlite3.h>
#include "sqlite/SqliteDatabase.h"

CSqliteBlob::CSqliteBlob() : m_db(nullptr), m_blob(nullptr), m_writable(false) {}

CSqliteBlob::CSqliteBlob(CSqliteDatabaseReference* db, CSqliteBlobReference* blob, bool writable)
    : m_db(sqliteholds::Take(db)), m_blob(sqliteholds::Take(blob)), m_writable(writable) {}

CSqliteBlob::CSqliteBlob(const CSqliteBlob& other)
    : m_db(sqliteholds::Take(other.m_db)), m_blob(sqliteholds::Take(other.m_blob)), m_writable(other.m_writable) {}

CSqliteBlob& CSqliteBlob::operator=(const CSqliteBlob& other) {
  if (this == &other) return *this;
  CSqliteDatabaseReference* db = sqliteholds::Take(other.m_db);
  CSqliteBlobReference* blob = sqliteholds::Take(other.m_blob);
  releaseHolds();
  m_db = db;
  m_blob = blob;
  m_writable = other.m_writable;
  return *this;
}

CSqliteBlob::~CSqliteBlob() { releaseHolds(); }

void CSqliteBlob::releaseHolds() {
  sqliteholds::Release(m_blob);
  sqliteholds::Release(m_db);
}

bool CSqliteBlob::IsOk() const { return sqliteholds::Usable(m_blob); }

bool CSqliteBlob::CheckBlob() const {
  if (sqliteholds::Usable(m_db) && sqliteholds::Usable(m_blob)) return true;
  CSqliteDatabase::error(CSqliteDatabase::kDatabaseError, "Invalid BLOB handle");
  return false;
}

bool CSqliteBlob::Write(const unsigned char* buffer, int length, int offset) {
  if (!CheckBlob()) return false;
  if (!m_writable) {
    CSqliteDatabase::error(CSqliteDatabase::kDatabaseError, "Invalid BLOB handle");
    return false;
  }
  int rc = sqlite3_blob_write(m_blob->GetHandle(), buffer, length, offset);
  if (rc != SQLITE_OK) {
    CSqliteDatabase::error(rc, sqlite3_errmsg(m_db->GetHandle()));
    return false;
  }
  return true;
}

int CSqliteBlob::GetSize() const { return CheckBlob() ? sqlite3_blob_bytes(m_blob->GetHandle()) : 0; }

bool CSqliteBlob::Rebind(int64_t rowId) {
  if (!CheckBlob()) return false;
  int rc = sqlite3_blob_reopen(m_blob->GetHandle(), rowId);
  if (rc != SQLITE_OK) {
    CSqliteDatabase::error(rc, sqlite3_errmsg(m_db->GetHandle()));
    return false;
  }
  return true;
}

void CSqliteBlob::Finalize() {
  if (sqliteholds::Usable(m_blob)) {
    if (sqliteholds::Usable(m_db)) {
      int rc = sqlite3_blob_close(m_blob->GetHandle());
      if (rc != SQLITE_OK) CSqliteDatabase::error(rc, sqlite3_errmsg(m_db->GetHandle()));
    } else {
      CSqliteDatabase::error(CSqliteDatabase::kDatabaseError, "Finalize failed");
    }
    m_blob->Invalidate();
  }
  releaseHolds();
}
