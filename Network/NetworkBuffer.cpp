/*
 * Queues bytes in a fixed block and hands them out in the order they came in. Bytes enter through
 * write, or through getSpace, a direct fill and commit; both go behind A until the room before A
 * is larger, then into B. read and remove drain A before B and finish in normalise, which makes B
 * the new A once A is empty.
 */
#include "Network/NetworkBuffer.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>

CNetworkBuffer::~CNetworkBuffer() { std::free(m_bufferStart); }

bool CNetworkBuffer::Initialize(size_t size) {
  std::free(m_bufferStart);
  m_bufferStart = static_cast<uint8_t*>(std::malloc(size ? size : 1));
  m_bufferEnd = m_bufferStart ? m_bufferStart + size : nullptr;
  reset();
  return m_bufferStart != nullptr;
}

size_t CNetworkBuffer::getSpace() {
  // In a block of 100 with A at 60 to 90, 10 bytes are free behind A and 60 before it, so B opens
  // and 60 is reported; a tie stays with A.
  if (!m_regionB && getAFreeSpace() >= getSpaceBeforeA()) return getAFreeSpace();
  if (!m_regionB) AllocateB();
  return getBFreeSpace();
}

// Must follow getSpace, which settles the region; n is not checked against the space it reported.
void CNetworkBuffer::commit(size_t n) {
  if (m_regionB) m_regionBSize += n;
  else m_regionASize += n;
}

bool CNetworkBuffer::write(const uint8_t* bytes, size_t n) {
  if (!m_bufferStart) return false;
  if (!m_regionB && getAFreeSpace() < getSpaceBeforeA()) AllocateB();
  if (m_regionB) {
    if (getBFreeSpace() < n) return false;
    std::memcpy(m_regionB + m_regionBSize, bytes, n);
    m_regionBSize += n;
  } else {
    if (getAFreeSpace() < n) return false;
    std::memcpy(m_regionA + m_regionASize, bytes, n);
    m_regionASize += n;
  }
  return true;
}

bool CNetworkBuffer::read(uint8_t* dst, size_t n) {
  if (!m_bufferStart || getSize() < n) return false;
  size_t fromA = std::min(n, m_regionASize);
  std::memcpy(dst, m_regionA, fromA);
  m_regionA += fromA;
  m_regionASize -= fromA;
  size_t fromB = n - fromA;
  if (fromB) {
    std::memcpy(dst + fromA, m_regionB, fromB);
    m_regionB += fromB;
    m_regionBSize -= fromB;
  }
  normalise();
  return true;
}

void CNetworkBuffer::remove(size_t n) {
  if (!m_bufferStart) return;
  size_t fromA = std::min(n, m_regionASize);
  m_regionA += fromA;
  m_regionASize -= fromA;
  size_t fromB = std::min(n - fromA, m_regionBSize);
  if (fromB) {
    m_regionB += fromB;
    m_regionBSize -= fromB;
  }
  normalise();
}

void CNetworkBuffer::normalise() {
  if (m_regionASize) return;
  if (m_regionB && m_regionBSize) {
    // B starts past the block start when a read has crossed into it: with 10 bytes in A and 20 in
    // B, reading 15 leaves 15 to move down.
    if (m_regionB != m_bufferStart) std::memmove(m_bufferStart, m_regionB, m_regionBSize);
    m_regionASize = m_regionBSize;
  }
  m_regionA = m_bufferStart;
  m_regionB = nullptr;
  m_regionBSize = 0;
}

void CNetworkBuffer::compact() {
  if (!m_bufferStart) return;
  if (m_regionB) {
    // Block: B, gap, A. Rotating A to the front leaves A, B, gap: reading order, contiguous.
    std::rotate(m_bufferStart, m_regionA, m_regionA + m_regionASize);
    m_regionASize += m_regionBSize;
    m_regionB = nullptr;
    m_regionBSize = 0;
  } else if (m_regionA != m_bufferStart) {
    std::memmove(m_bufferStart, m_regionA, m_regionASize);
  }
  m_regionA = m_bufferStart;
}

void CNetworkBuffer::reset() {
  m_regionA = m_bufferStart;
  m_regionASize = 0;
  m_regionB = nullptr;
  m_regionBSize = 0;
}
