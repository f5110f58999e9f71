// Shared holders that tie record sets, statements and BLOBs to the SQLite handle they use.
// Whoever releases the last hold closes the handle (unless it was already closed) and deletes
// the holder, so a cursor may outlive the database object that made it.
#pragma once

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_blob;

template <typename Handle>
class CSqliteHandleReference {
public:
  virtual ~CSqliteHandleReference() {}
  CSqliteHandleReference(const CSqliteHandleReference&) = delete;
  CSqliteHandleReference& operator=(const CSqliteHandleReference&) = delete;

  int IncrementRefCount() { return ++m_refCount; }
  int DecrementRefCount() {
    if (m_refCount > 0) --m_refCount;
    return m_refCount;
  }
  // The handle has been closed or finalized by someone; the last release must not do it again.
  void Invalidate() { m_isValid = false; }
  bool IsValid() const { return m_isValid; }
  Handle* GetHandle() const { return m_handle; }
  int GetRefCount() const { return m_refCount; }

protected:
  CSqliteHandleReference(Handle* handle, int count)
      : m_handle(handle), m_refCount(count), m_isValid(handle != nullptr) {}
  Handle* m_handle;
  int m_refCount;
  bool m_isValid;
};

// Starts with the database object's own hold.
class CSqliteDatabaseReference : public CSqliteHandleReference<sqlite3> {
public:
  explicit CSqliteDatabaseReference(sqlite3* db) : CSqliteHandleReference(db, 1) {}
  ~CSqliteDatabaseReference() override;
  // A reopened connection (after a rekey that rewrote the file) takes the old one's place.
  void ReplaceHandle(sqlite3* db) {
    m_handle = db;
    m_isValid = db != nullptr;
  }
};

// Statement and BLOB holders start without holds: their first user takes the first one.
class CSqliteStatementReference : public CSqliteHandleReference<sqlite3_stmt> {
public:
  explicit CSqliteStatementReference(sqlite3_stmt* stmt) : CSqliteHandleReference(stmt, 0) {}
  ~CSqliteStatementReference() override;
};

class CSqliteBlobReference : public CSqliteHandleReference<sqlite3_blob> {
public:
  explicit CSqliteBlobReference(sqlite3_blob* blob) : CSqliteHandleReference(blob, 0) {}
  ~CSqliteBlobReference() override;
};

namespace sqliteholds {

template <typename Ref>
Ref* Take(Ref* ref) {
  if (ref) ref->IncrementRefCount();
  return ref;
}

// Gives up one hold and forgets the holder; the last hold deletes it (closing its handle).
template <typename Ref>
void Release(Ref*& ref) {
  if (ref && ref->DecrementRefCount() == 0) delete ref;
  ref = nullptr;
}

template <typename Ref>
bool Usable(const Ref* ref) {
  return ref && ref->GetHandle() && ref->IsValid();
}

}  // namespace sqliteholds

// A hold on the connection and one on a statement or BLOB, as record sets, statements and BLOBs
// keep them. Copies take holds of their own; the handle is let go before the connection, since a
// connection does not close under a live statement.
template <typename Ref>
class CSqliteHolds {
public:
  CSqliteHolds() : m_db(nullptr), m_ref(nullptr) {}
  CSqliteHolds(CSqliteDatabaseReference* db, Ref* ref) : m_db(sqliteholds::Take(db)), m_ref(sqliteholds::Take(ref)) {}
  CSqliteHolds(const CSqliteHolds& other) : CSqliteHolds(other.m_db, other.m_ref) {}
  CSqliteHolds& operator=(const CSqliteHolds& other) {
    CSqliteDatabaseReference* db = sqliteholds::Take(other.m_db);
    Ref* ref = sqliteholds::Take(other.m_ref);
    Release();
    m_db = db;
    m_ref = ref;
    return *this;
  }
  ~CSqliteHolds() { Release(); }

  void Release() {
    sqliteholds::Release(m_ref);
    sqliteholds::Release(m_db);
  }
  CSqliteDatabaseReference* db() const { return m_db; }
  Ref* ref() const { return m_ref; }

private:
  CSqliteDatabaseReference* m_db;
  Ref* m_ref;
};
