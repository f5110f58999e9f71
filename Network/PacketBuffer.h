// The byte buffer every server message is built and read in: an append position, a read
// position, little-endian typed appends and reads, zero-terminated strings. Reads never leave
// the storage: received packets come from the network, so a read past the end yields zero
// (or what is really there) instead of foreign memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include "support/Assert.h"

// The one place where a big-endian host would swap bytes; this platform is little-endian.
template <class T>
inline void EndianConvert(T&) {}

class CPacketBuffer {
public:
  CPacketBuffer();
  explicit CPacketBuffer(size_t reserveSize);
  CPacketBuffer(const CPacketBuffer& other);
  CPacketBuffer& operator=(const CPacketBuffer&) = delete;
  virtual ~CPacketBuffer();

  uint32_t rpos() const { return m_rpos; }
  uint32_t wpos() const { return m_wpos; }
  void wpos(uint32_t pos) { m_wpos = pos; }
  uint32_t size() const { return m_capacity; }
  // Bytes between the read position and the end of the storage.
  uint32_t remaining() const { return m_rpos < m_capacity ? m_capacity - m_rpos : 0; }

  uint8_t* contents() { return m_storage; }
  const uint8_t* contents() const { return m_storage; }
  // The storage at the read position; the read position stays.
  const uint8_t* rbuf() const { return m_storage ? m_storage + m_rpos : nullptr; }

  void reserve(size_t n);
  void resize(size_t n);
  void clear();

  // Appending.
  void append(const uint8_t* bytes, size_t n);
  void append(const char* bytes, size_t n) { append(reinterpret_cast<const uint8_t*>(bytes), n); }
  void append(const CPacketBuffer& other);
  template <class T>
  void append(T value) {
    EndianConvert(value);
    append(reinterpret_cast<const uint8_t*>(&value), sizeof(T));
  }
  void put(size_t pos, const uint8_t* bytes, size_t n);

  CPacketBuffer& operator<<(uint8_t v) { append<uint8_t>(v); return *this; }
  CPacketBuffer& operator<<(uint16_t v) { append<uint16_t>(v); return *this; }
  CPacketBuffer& operator<<(uint32_t v) { append<uint32_t>(v); return *this; }
  CPacketBuffer& operator<<(uint64_t v) { append<uint64_t>(v); return *this; }
  CPacketBuffer& operator<<(int8_t v) { append<int8_t>(v); return *this; }
  CPacketBuffer& operator<<(int16_t v) { append<int16_t>(v); return *this; }
  CPacketBuffer& operator<<(int32_t v) { append<int32_t>(v); return *this; }
  CPacketBuffer& operator<<(int64_t v) { append<int64_t>(v); return *this; }
  CPacketBuffer& operator<<(float v) { append<float>(v); return *this; }
  CPacketBuffer& operator<<(double v) { append<double>(v); return *this; }
  CPacketBuffer& operator<<(const std::string& text);
  CPacketBuffer& operator<<(const char* text);

  // Reading. A read whose bytes lie past the storage shows the assertion box (except the
  // unsigned 64-bit one, which the protocol reads from optional tails), yields zero and leaves
  // the read position at the end.
  CPacketBuffer& operator>>(bool& v);
  CPacketBuffer& operator>>(uint8_t& v) { v = read<uint8_t>(); return *this; }
  CPacketBuffer& operator>>(uint16_t& v) { v = read<uint16_t>(); return *this; }
  CPacketBuffer& operator>>(uint32_t& v) { v = read<uint32_t>(); return *this; }
  CPacketBuffer& operator>>(uint64_t& v);
  CPacketBuffer& operator>>(int8_t& v) { v = read<int8_t>(); return *this; }
  CPacketBuffer& operator>>(int16_t& v) { v = read<int16_t>(); return *this; }
  CPacketBuffer& operator>>(int32_t& v) { v = read<int32_t>(); return *this; }
  CPacketBuffer& operator>>(int64_t& v) { v = read<int64_t>(); return *this; }
  CPacketBuffer& operator>>(float& v) { v = read<float>(); return *this; }
  CPacketBuffer& operator>>(double& v) { v = read<double>(); return *this; }
  CPacketBuffer& operator>>(std::string& text);
  // Text into a fixed field: at most N-1 bytes are kept and the field always ends with a zero;
  // the rest of a longer text is consumed.
  template <size_t N>
  CPacketBuffer& operator>>(char (&field)[N]) {
    readCString(field, N);
    return *this;
  }
  void readCString(char* field, size_t fieldSize);

  // Copies n bytes; bytes past the storage come out as zero (after the assertion box).
  void read(uint8_t* dst, size_t n);
  template <class T>
  T read() {
    T v = read<T>(m_rpos);
    m_rpos = (static_cast<size_t>(m_rpos) + sizeof(T) <= m_capacity) ? m_rpos + sizeof(T) : m_capacity;
    return v;
  }
  template <class T>
  T read(size_t pos) const {
    if (!fits(pos, sizeof(T))) {
      PEL_ASSERT_AT(false, "read", 117);
      return T();
    }
    return peekUnchecked<T>(pos);
  }
  uint8_t operator[](size_t pos) const { return read<uint8_t>(pos); }

  // Reads for records laid out field by field: out-of-range fields yield zero or an empty text
  // without a box (the caller checks the record's length once).
  template <class T>
  T peek(size_t pos) const {
    return fits(pos, sizeof(T)) ? peekUnchecked<T>(pos) : T();
  }
  // A text in a fixed field of `width` bytes: ends at its first zero, at the field's end or at
  // the end of the storage, whichever comes first.
  std::string peekText(size_t pos, size_t width) const;
  bool fits(size_t pos, size_t n) const { return pos <= m_capacity && n <= m_capacity - pos; }

  // Packed forms.
  void appendPackGUID(uint64_t value);
  void readPackGUID(uint64_t& out);
  void AppendPackedTime(time_t t);
  time_t ReadPackedTime();
  CPacketBuffer& ReadPackedTime(time_t& out);

  // Debug dumps of the storage.
  std::string printm_storage() const;
  std::string textlike() const;
  std::string hexlike() const;

private:
  template <class T>
  T peekUnchecked(size_t pos) const {
    T v;
    std::memcpy(&v, m_storage + pos, sizeof(T));
    EndianConvert(v);
    return v;
  }

  uint32_t m_rpos = 0;
  uint32_t m_wpos = 0;
  uint8_t* m_storage = nullptr;
  uint32_t m_capacity = 0;
};

template <>
inline bool CPacketBuffer::read<bool>(size_t pos) const {
  return read<uint8_t>(pos) != 0;
}
