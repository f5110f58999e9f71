/*
 * Moves bytes through two replaceable transfer functions and keeps the stream position in step
 * with what they report. Read, Write, GetLine and PutS all end in BinaryRead or BinaryWrite, so a
 * derived stream only has to select its functions. The swap helpers reverse the bytes of each
 * element in place, following a table of element sizes.
 */
#include "support/BinaryStream.h"
#include <algorithm>
#include <cstring>
#include "PelMemory/PelMemoryAllocator.h"
#include "support/Assert.h"

bool BinaryStream::ms_bEndianMatchHint = false;

namespace {

// Describes plain bytes, so raw transfers pass through a swapping function unchanged.
const unsigned kByteElements[1] = {1};

// In place until a stream selects its own functions; moving 0 bytes reads as end of data.
unsigned NoRead(BinaryStream*, void*, unsigned, const unsigned*, unsigned) { return 0; }
unsigned NoWrite(BinaryStream*, const void*, unsigned, const unsigned*, unsigned) { return 0; }

void ReverseElements(unsigned char* data, unsigned size, unsigned count) {
  for (unsigned i = 0; i < count; ++i, data += size) std::reverse(data, data + size);
}

}  // namespace

BinaryStream::BinaryStream() : m_uiPosition(0), m_pfnRead(NoRead), m_pfnWrite(NoWrite) {}

BinaryStream::~BinaryStream() {}

unsigned BinaryStream::GetPosition() const { return m_uiPosition; }

unsigned BinaryStream::Read(void* destination, unsigned length) {
  return BinaryRead(destination, length, kByteElements, 1);
}

unsigned BinaryStream::Write(const void* source, unsigned length) {
  return BinaryWrite(source, length, kByteElements, 1);
}

unsigned BinaryStream::BinaryRead(void* buffer, unsigned length, const unsigned* sizes, unsigned count) {
  unsigned moved = m_pfnRead(this, buffer, length, sizes, count);
  // Advances by the bytes moved, not the length asked for, so a short transfer keeps the position
  // right.
  m_uiPosition += moved;
  return moved;
}

unsigned BinaryStream::BinaryWrite(const void* buffer, unsigned length, const unsigned* sizes, unsigned count) {
  unsigned moved = m_pfnWrite(this, buffer, length, sizes, count);
  m_uiPosition += moved;
  return moved;
}

unsigned BinaryStream::GetLine(char* buffer, unsigned size) {
  PEL_ASSERT(size != 0);
  if (size == 0 || !buffer) return 0;
  unsigned stored = 0, consumed = 0;
  // Keeps one place for the terminator: size 4 stores at most 3 characters. A blank line returns 1
  // and the end of the stream 0, which tells them apart.
  while (stored + 1 < size) {
    char c;
    if (Read(&c, 1) != 1) break;
    ++consumed;
    if (c == '\n') break;
    if (c != '\r') buffer[stored++] = c;
  }
  buffer[stored] = '\0';
  return consumed;
}

unsigned BinaryStream::PutS(const char* text) {
  unsigned written = 0;
  for (; text && text[written]; ++written)
    if (Write(text + written, 1) == 0) break;
  return written;
}

// With sizes {4, 2, 1} a record is 7 bytes, so a length of 14 swaps two records.
void BinaryStream::DoByteSwap(void* data, unsigned length, const unsigned* sizes, unsigned count) {
  unsigned record = 0;
  for (unsigned i = 0; i < count; ++i) record += sizes[i];
  // An empty record would never advance the offset, and the loop below would not end.
  if (record == 0) {
    PEL_ASSERT(length == 0);
    return;
  }
  if (count == 1 && sizes[0] == 1) return;
  unsigned char* bytes = static_cast<unsigned char*>(data);
  unsigned offset = 0;
  bool cut = false;
  while (offset < length && !cut) {
    for (unsigned i = 0; i < count; ++i) {
      unsigned size = sizes[i];
      // Compared with the bytes left, so an element that is cut off stays unswapped.
      if (size > length - offset) {
        cut = true;
        break;
      }
      if (size == 2 || size == 4 || size == 8)
        ReverseElements(bytes + offset, size, 1);
      else
        PEL_ASSERT(size == 1);
      offset += size;
    }
  }
  // A record cut short means the table does not describe this buffer.
  PEL_ASSERT(length % record == 0);
}

void BinaryStream::Swap16(void* data, unsigned count) { ReverseElements(static_cast<unsigned char*>(data), 2, count); }
void BinaryStream::Swap32(void* data, unsigned count) { ReverseElements(static_cast<unsigned char*>(data), 4, count); }
void BinaryStream::Swap64(void* data, unsigned count) { ReverseElements(static_cast<unsigned char*>(data), 8, count); }

// WriteSwappedCopy swaps this copy, leaving the caller's data as it was; a null result makes that
// write report 0 bytes.
void* BinaryStream::CopyBlock(const void* data, unsigned n) {
  void* copy = PelMemoryAllocator::Allocate(n, __FILE__, __LINE__, __func__);
  if (copy) std::memcpy(copy, data, n);
  return copy;
}

void BinaryStream::FreeBlock(void* block) { PelMemoryAllocator::Free(block); }
