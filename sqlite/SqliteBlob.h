// Incremental access to one BLOB cell. Holds the connection and the BLOB; copies share them, and
// the last one to let go closes the BLOB.
#pragma once
#include <cstdint>
#include "sqlite/SqliteReference.h"

class CSqliteBlob {
public:
  CSqliteBlob();
  CSqliteBlob(CSqliteDatabaseReference* db, CSqliteBlobReference* blob, bool writable);

  // A BLOB cannot grow: the bytes must fit within its size from the offset.
  bool Write(const unsigned char* buffer, int length, int offset);
  int GetSize() const;
  // Moves to the same column of another row.
  bool Rebind(int64_t rowId);
  void Finalize();
  bool IsOk() const;
  bool IsReadOnly() const { return !m_writable; }
  bool CheckBlob() const;

private:

  CSqliteHolds<CSqliteBlobReference> m_holds;
  bool m_writable;
};
