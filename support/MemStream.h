// A growable in-memory stream, or a read-only view of someone else's bytes. Blocks come from
// the allocator facade; a buffer handed out by Str() is the caller's to free there.
#pragma once
#include "support/BinaryStream.h"

class MemStream : public BinaryStream {
public:
  // (capacity, requested length, free bytes) -> new capacity.
  using GrowFunction = unsigned (*)(unsigned, unsigned, unsigned);

  MemStream();
  // Wraps data (capacity and length = size); an owned (not borrowed) block is freed here.
  MemStream(void* data, unsigned size, bool borrowed);
  ~MemStream() override;
  MemStream(const MemStream&) = delete;
  MemStream& operator=(const MemStream&) = delete;

  bool Seek(int offset, int whence) override;
  void SetEndianSwap(bool swap) override;

  unsigned MemRead(void* destination, unsigned length);
  unsigned MemWrite(const void* source, unsigned length);

  // Hands the buffer out: the stream stops owning it.
  void* Str();
  void Freeze(bool frozen) { m_bFrozen = frozen; }
  unsigned GetLength() const { return m_uiLength; }
  unsigned GetCapacity() const { return m_uiCapacity; }

  static unsigned DefaultGrowFunc(unsigned capacity, unsigned length, unsigned freeBytes);
  static GrowFunction GetStreamGrowCallback() { return ms_pfnGrow; }
  static void SetStreamGrowCallback(GrowFunction grow);
  static unsigned GetDefaultGrowSizeLimit() { return ms_uiDefaultGrowSizeLimit; }
  static void SetDefaultGrowSizeLimit(unsigned limit);

private:
  bool Grow(unsigned needed);

  unsigned char* m_pBuffer;
  unsigned m_uiPos;
  unsigned m_uiLength;
  unsigned m_uiCapacity;
  bool m_bBorrowed;
  bool m_bFrozen;

  static GrowFunction ms_pfnGrow;
  static unsigned ms_uiDefaultGrowSizeLimit;
};
