// A disk file with one private buffer: many small reads or writes cost one system call per
// buffer, requests at least as large as the buffer bypass it. A failed flush or seek sets an
// error flag for the rest of the object's life; after that nothing moves.
#pragma once
#include <cstdio>
#include "support/BinaryStream.h"

class File : public BinaryStream {
public:
  enum OpenMode { OpenMode_Read = 0, OpenMode_Write = 1, OpenMode_Append = 2 };

  static const int ms_iSeekSet = 0;
  static const int ms_iSeekCur = 1;
  static const int ms_iSeekEnd = 2;

  // Holds one reference and no pending release; the caller's release flushes and closes.
  // Null when the file cannot be opened or its buffer cannot be allocated.
  static File* create(const char* path, int mode, unsigned bufferSize);

  File();
  ~File() override;

  virtual bool init(const char* path, int mode, unsigned bufferSize);
  // From the current position.
  virtual bool Seek(int offset);
  virtual unsigned GetFileSize() const;

  // False when the move was rejected or failed (the error flag is then set).
  bool Seek(int offset, int whence) override;
  void SetEndianSwap(bool swap) override;

  unsigned FileRead(void* destination, unsigned length);
  unsigned FileWrite(const void* source, unsigned length);
  unsigned DiskRead(void* destination, unsigned length);
  unsigned DiskWrite(const void* source, unsigned length);
  bool Flush();

  // Flushes, closes and reports whether every byte reached the file (a full disk often shows
  // only here). Writers check it; the destructor closes silently.
  bool Close();
  bool HasError() const { return m_bError; }

private:
  // A short write past the buffer is as fatal as a short flush.
  unsigned WriteThrough(const unsigned char* source, unsigned length);

  unsigned m_uiBufferSize;
  unsigned m_uiBufferFill;
  unsigned m_uiBufferPos;
  unsigned char* m_pBuffer;
  FILE* m_pFile;
  int m_iMode;
  bool m_bError;
};
