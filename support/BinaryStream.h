// Base of the library's byte streams (disk file, memory): raw and byte-swapped transfers,
// line reading and text writing on top of the two transfer functions a stream selects.
#pragma once
#include <cstdint>
#include "engine/Object.h"

class BinaryStream : public eng::Object {
public:
  // (stream, buffer, length, element-size table, element count) -> bytes moved.
  using ReadFunction = unsigned (*)(BinaryStream*, void*, unsigned, const unsigned*, unsigned);
  using WriteFunction = unsigned (*)(BinaryStream*, const void*, unsigned, const unsigned*, unsigned);

  BinaryStream();
  ~BinaryStream() override;

  virtual bool Seek(int offset, int whence) = 0;
  virtual unsigned GetPosition() const;
  virtual void SetEndianSwap(bool swap) = 0;

  unsigned Read(void* destination, unsigned length);
  unsigned Write(const void* source, unsigned length);
  unsigned BinaryRead(void* buffer, unsigned length, const unsigned* sizes, unsigned count);
  unsigned BinaryWrite(const void* buffer, unsigned length, const unsigned* sizes, unsigned count);

  // One line without its '\n' (every '\r' dropped), at most size - 1 characters, always
  // terminated. Returns the bytes consumed from the stream.
  unsigned GetLine(char* buffer, unsigned size);
  // The text without its terminator; stops at the first byte that cannot be written.
  unsigned PutS(const char* text);

  // Applies the element-size table (one record) again and again over the length.
  static void DoByteSwap(void* data, unsigned length, const unsigned* sizes, unsigned count);
  static void Swap16(void* data, unsigned count);
  static void Swap32(void* data, unsigned count);
  static void Swap64(void* data, unsigned count);

  static bool GetEndianMatchHint() { return ms_bEndianMatchHint; }
  static void SetEndianMatchHint(bool match) { ms_bEndianMatchHint = match; }

protected:
  // Transfer functions built from a stream's raw read or write member.
  template <class S, unsigned (S::*Raw)(void*, unsigned)>
  static unsigned ReadNoSwapOf(BinaryStream* s, void* d, unsigned n, const unsigned*, unsigned) {
    return (static_cast<S*>(s)->*Raw)(d, n);
  }
  template <class S, unsigned (S::*Raw)(const void*, unsigned)>
  static unsigned WriteNoSwapOf(BinaryStream* s, const void* d, unsigned n, const unsigned*, unsigned) {
    return (static_cast<S*>(s)->*Raw)(d, n);
  }
  template <class S, unsigned (S::*Raw)(void*, unsigned)>
  static unsigned ReadAndSwapOf(BinaryStream* s, void* d, unsigned n, const unsigned* sizes, unsigned count) {
    if (n == 0) return 0;
    unsigned moved = (static_cast<S*>(s)->*Raw)(d, n);
    DoByteSwap(d, n, sizes, count);
    return moved;
  }
  template <class S, unsigned (S::*Raw)(const void*, unsigned)>
  static unsigned WriteAndSwapOf(BinaryStream* s, const void* d, unsigned n, const unsigned* sizes,
                                 unsigned count) {
    return WriteSwappedCopy(d, n, sizes, count,
                            [s](const void* copy, unsigned len) { return (static_cast<S*>(s)->*Raw)(copy, len); });
  }

  void SetTransferFunctions(ReadFunction read, WriteFunction write) {
    m_pfnRead = read;
    m_pfnWrite = write;
  }

  uint32_t m_uiPosition;

private:
  template <class Sink>
  static unsigned WriteSwappedCopy(const void* data, unsigned n, const unsigned* sizes, unsigned count, Sink sink);
  static void* CopyBlock(const void* data, unsigned n);
  static void FreeBlock(void* block);

  ReadFunction m_pfnRead;
  WriteFunction m_pfnWrite;
  static bool ms_bEndianMatchHint;
};

template <class Sink>
unsigned BinaryStream::WriteSwappedCopy(const void* data, unsigned n, const unsigned* sizes, unsigned count,
                                        Sink sink) {
  if (n == 0) return sink(data, 0);
  void* copy = CopyBlock(data, n);
  if (!copy) return 0;
  DoByteSwap(copy, n, sizes, count);
  unsigned moved = sink(copy, n);
  FreeBlock(copy);
  return moved;
}
