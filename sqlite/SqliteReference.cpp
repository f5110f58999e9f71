#include "sqlite/SqliteReference.h"
#include <sqlite3.h>

// close_v2: a statement prepared with the raw Prepare() and not yet finalized must not keep the
// handle open forever; the connection closes when that statement goes.
CSqliteDatabaseReference::~CSqliteDatabaseReference() {
  if (m_isValid && m_handle) sqlite3_close_v2(m_handle);
}

CSqliteStatementReference::~CSqliteStatementReference() {
  if (m_isValid && m_handle) sqlite3_finalize(m_handle);
}

CSqliteBlobReference::~CSqliteBlobReference() {
  if (m_isValid && m_handle) sqlite3_blob_close(m_handle);
}
