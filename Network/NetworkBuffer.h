// The byte queue of one direction of a connection: a two-region ring buffer over one fixed
// block. Data sits in at most two contiguous regions (A, the oldest, then B at the block start),
// and every free space it reports is contiguous, so the socket reads and writes the block in
// place. It never grows; `compact` is the way out when the free space is split.
#pragma once
#include <cstddef>
#include <cstdint>

class CNetworkBuffer {
public:
  CNetworkBuffer() = default;
  ~CNetworkBuffer();
  CNetworkBuffer(const CNetworkBuffer&) = delete;
  CNetworkBuffer& operator=(const CNetworkBuffer&) = delete;

  // False when the block cannot be allocated (the buffer then refuses every write and read).
  bool Initialize(size_t size);

  size_t getAFreeSpace() const { return m_bufferEnd - (m_regionA + m_regionASize); }
  size_t getSpaceBeforeA() const { return m_regionA - m_bufferStart; }
  size_t getBFreeSpace() const { return m_regionB ? m_regionA - (m_regionB + m_regionBSize) : 0; }
  void AllocateB() {
    m_regionB = m_bufferStart;
    m_regionBSize = 0;
  }
  // Contiguous free space where the next bytes go; may open region B.
  size_t getSpace();
  size_t getSize() const { return m_regionASize + m_regionBSize; }
  size_t getContiguiousBytes() const { return m_regionASize ? m_regionASize : m_regionBSize; }
  uint8_t* getBufferStart() const { return m_regionASize ? m_regionA : m_regionB; }
  uint8_t* getBuffer() const { return m_regionB ? m_regionB + m_regionBSize : m_regionA + m_regionASize; }
  void commit(size_t n);

  bool write(const uint8_t* bytes, size_t n);
  bool read(uint8_t* dst, size_t n);
  void remove(size_t n);

  size_t capacity() const { return static_cast<size_t>(m_bufferEnd - m_bufferStart); }
  // Free bytes in all, contiguous or not.
  size_t getFreeSpace() const { return capacity() - getSize(); }
  // Moves all data to the block start in reading order, so the whole free space is contiguous.
  void compact();
  // Drops all data.
  void reset();

private:
  void normalise();

  uint8_t* m_bufferStart = nullptr;
  uint8_t* m_bufferEnd = nullptr;
  uint8_t* m_regionA = nullptr;
  size_t m_regionASize = 0;
  uint8_t* m_regionB = nullptr;
  size_t m_regionBSize = 0;
};
