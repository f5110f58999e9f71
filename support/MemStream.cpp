/*
 * Keeps one block with a read/write position, a written length and a capacity. Reads stop at the
 * length, while a write that ends past the capacity first goes through Grow, which asks the
 * process-wide grow callback for the new size. A seek may leave the position beyond both length
 * and capacity. Two flags decide who frees the block: a borrowed one is neither written nor freed
 * here, and a frozen one is left to whoever holds it.
 */
#include "support/MemStream.h"
#include <cstdint>
#include <cstring>
#include "PelMemory/PelMemoryAllocator.h"
#include "support/Assert.h"

MemStream::GrowFunction MemStream::ms_pfnGrow = MemStream::DefaultGrowFunc;
unsigned MemStream::ms_uiDefaultGrowSizeLimit = 0x2000000;

namespace {
const unsigned kDefaultCapacity = 1024;
}

// If the first allocation fails the capacity is 0, and the first write tries again through Grow.
MemStream::MemStream()
    : m_pBuffer(static_cast<unsigned char*>(PelMemoryAllocator::Allocate(kDefaultCapacity, __FILE__, __LINE__, __func__))),
      m_uiPos(0),
      m_uiLength(0),
      m_uiCapacity(m_pBuffer ? kDefaultCapacity : 0),
      m_bBorrowed(false),
      m_bFrozen(false) {
  SetEndianSwap(false);
}

MemStream::MemStream(void* data, unsigned size, bool borrowed)
    : m_pBuffer(static_cast<unsigned char*>(data)),
      m_uiPos(0),
      m_uiLength(data ? size : 0),
      m_uiCapacity(data ? size : 0),
      m_bBorrowed(borrowed),
      m_bFrozen(false) {
  SetEndianSwap(false);
}

MemStream::~MemStream() {
  if (!m_bBorrowed && !m_bFrozen) PelMemoryAllocator::Free(m_pBuffer);
}

void MemStream::SetEndianSwap(bool swap) {
  if (swap)
    SetTransferFunctions(ReadAndSwapOf<MemStream, &MemStream::MemRead>,
                         WriteAndSwapOf<MemStream, &MemStream::MemWrite>);
  else
    SetTransferFunctions(ReadNoSwapOf<MemStream, &MemStream::MemRead>,
                         WriteNoSwapOf<MemStream, &MemStream::MemWrite>);
}

unsigned MemStream::MemRead(void* destination, unsigned length) {
  // Also keeps the subtraction below from wrapping when a seek left the position past the length.
  if (m_uiPos >= m_uiLength) return 0;
  unsigned n = m_uiLength - m_uiPos < length ? m_uiLength - m_uiPos : length;
  std::memcpy(destination, m_pBuffer + m_uiPos, n);
  m_uiPos += n;
  return n;
}

unsigned MemStream::MemWrite(const void* source, unsigned length) {
  if (m_bBorrowed) return 0;
  if (length == 0) return 0;
  // A seek may have left the position past the storage: what is needed is counted from there.
  uint64_t end = uint64_t(m_uiPos) + length;
  // Position and length are 32-bit, so a write that would end beyond that range is refused whole.
  if (end > 0xFFFFFFFFu) return 0;
  if (end > m_uiCapacity && !Grow(static_cast<unsigned>(end))) return 0;
  // Bytes skipped over by a seek past the written length read back as zeros.
  if (m_uiPos > m_uiLength) std::memset(m_pBuffer + m_uiLength, 0, m_uiPos - m_uiLength);
  std::memcpy(m_pBuffer + m_uiPos, source, length);
  m_uiPos = static_cast<unsigned>(end);
  if (m_uiPos > m_uiLength) m_uiLength = m_uiPos;
  return length;
}

// With capacity 1024 and position 1000, a 3000-byte write needs 4000: 24 bytes are free, so the
// request is 4000 - 1024 + 24 = 3000, the write's own length.
bool MemStream::Grow(unsigned needed) {
  unsigned freeBytes = m_uiPos < m_uiCapacity ? m_uiCapacity - m_uiPos : 0;
  // The policy sees the write as if it started inside the storage.
  unsigned request = needed - m_uiCapacity + freeBytes;
  unsigned capacity = ms_pfnGrow(m_uiCapacity, request, freeBytes);
  PEL_ASSERT(capacity >= needed);
  // A replaced callback may answer too little; the write is then refused and the old block stays
  // in use.
  if (capacity < needed) return false;
  auto* block = static_cast<unsigned char*>(PelMemoryAllocator::Allocate(capacity, __FILE__, __LINE__, __func__));
  if (!block) return false;
  if (m_uiLength) std::memcpy(block, m_pBuffer, m_uiLength);
  // A frozen block stays with its holder; the stream goes on in the copy, which it owns, hence the
  // cleared flag below.
  if (!m_bFrozen) PelMemoryAllocator::Free(m_pBuffer);
  m_pBuffer = block;
  m_uiCapacity = capacity;
  m_bFrozen = false;
  return true;
}

unsigned MemStream::DefaultGrowFunc(unsigned capacity, unsigned length, unsigned freeBytes) {
  // Doubles the capacity when that makes enough room, else grows to exactly what is needed: from
  // 1024 with 24 free, a request of 100 gives 2048 and one of 3000 gives 4000.
  uint64_t grown = uint64_t(capacity) + freeBytes < length ? uint64_t(capacity) + length - freeBytes
                                                            : uint64_t(capacity) * 2;
  uint64_t limit = ms_uiDefaultGrowSizeLimit;
  // Cuts a large step to the limit, but only when the shortfall is below it, so the write still
  // fits.
  if (grown - capacity > limit && length - freeBytes < limit) grown = capacity + limit;
  return grown > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned>(grown);
}

bool MemStream::Seek(int offset, int whence) {
  int64_t target;
  switch (whence) {
    case 0:
      target = offset;
      break;
    case 1:
      target = int64_t(m_uiPos) + offset;
      if (target < 0 || target >= int64_t(m_uiCapacity)) return false;
      break;
    case 2:
      // Counts back from the written length: offset 4 in a 10-byte stream goes to 6, and a
      // negative offset is refused.
      target = int64_t(m_uiLength) - offset;
      if (target < 0 || target > int64_t(m_uiLength)) return false;
      break;
    default:
      return false;
  }
  if (target < 0) return false;
  m_uiPos = static_cast<unsigned>(target);
  m_uiPosition = m_uiPos;
  return true;
}

void* MemStream::Str() {
  m_bFrozen = true;
  return m_pBuffer;
}

void MemStream::SetStreamGrowCallback(GrowFunction grow) {
  if (grow) ms_pfnGrow = grow;
}

void MemStream::SetDefaultGrowSizeLimit(unsigned limit) {
  if (limit) ms_uiDefaultGrowSizeLimit = limit;
}
