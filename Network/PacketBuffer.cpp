/*
 * Builds and parses messages in one heap block with separate read and write positions. Appends go
 * in at the write position and grow the block when needed, while reads advance the read position
 * and are bounded by the capacity, not by the write position. That is why resize marks the whole
 * block as written and copies take all of it. Typed values, strings and packed forms go in through
 * the raw append.
 */
#include "Network/PacketBuffer.h"
#include <cstdio>
#include <cstdlib>

namespace {
// Appends beyond this capacity point at a runaway caller.
constexpr uint32_t kCapacityWarning = 9999999;
}

CPacketBuffer::CPacketBuffer() { reserve(4096); }

CPacketBuffer::CPacketBuffer(size_t reserveSize) { reserve(reserveSize); }

CPacketBuffer::CPacketBuffer(const CPacketBuffer& other)
    : m_rpos(other.m_rpos), m_wpos(other.m_wpos) {
  if (other.m_capacity) {
    m_storage = static_cast<uint8_t*>(std::malloc(other.m_capacity));
    // Without a block the copy becomes an empty buffer; keeping the other's positions would leave
    // them past a capacity of 0.
    if (m_storage) {
      std::memcpy(m_storage, other.m_storage, other.m_capacity);
      m_capacity = other.m_capacity;
    } else {
      m_rpos = m_wpos = 0;
    }
  }
}

CPacketBuffer::~CPacketBuffer() { std::free(m_storage); }

void CPacketBuffer::reserve(size_t n) {
  // Only grows. Capacity is held in 32 bits, so a larger request is ignored and the caller has to
  // check the capacity afterwards, as append does.
  if (n <= m_capacity || n > UINT32_MAX) return;
  void* grown = std::realloc(m_storage, n);
  if (!grown) return;  // the old storage stays; the append that needed room reports it
  m_storage = static_cast<uint8_t*>(grown);
  m_capacity = static_cast<uint32_t>(n);
}

// Sets the capacity to exactly n, shrinking too, and puts the write position at the end, so
// contents() can be filled directly and a later append lands behind it. If the allocation fails,
// block and positions stay as they were.
void CPacketBuffer::resize(size_t n) {
  if (n > UINT32_MAX) return;
  if (n == 0) {
    std::free(m_storage);
    m_storage = nullptr;
    m_capacity = 0;
  } else {
    void* grown = std::realloc(m_storage, n);
    if (!grown) return;
    m_storage = static_cast<uint8_t*>(grown);
    m_capacity = static_cast<uint32_t>(n);
  }
  m_rpos = 0;
  m_wpos = m_capacity;
}

void CPacketBuffer::clear() {
  // Capacity stays and reads run up to it, so old bytes would still be readable if they were not
  // zeroed.
  if (m_storage) std::memset(m_storage, 0, m_capacity);
  m_rpos = m_wpos = 0;
}

void CPacketBuffer::append(const uint8_t* bytes, size_t n) {
  PEL_ASSERT_AT(n != 0, "append", 305);
  PEL_ASSERT_AT(bytes != nullptr, "append", 308);
  PEL_ASSERT_AT(m_capacity <= kCapacityWarning, "append", 310);
  if (n == 0 || !bytes) return;
  size_t end = static_cast<size_t>(m_wpos) + n;
  if (end > m_capacity) reserve(end);
  // reserve gives no result, so the capacity is compared again to catch both a failed allocation
  // and a size beyond 32 bits.
  if (end > m_capacity) {
    PEL_ASSERT(false);  // out of memory: nothing is written
    return;
  }
  std::memcpy(m_storage + m_wpos, bytes, n);
  m_wpos = static_cast<uint32_t>(end);
}

void CPacketBuffer::append(const CPacketBuffer& other) {
  if (other.wpos()) append(other.contents(), other.wpos());
}

// Overwrites bytes inside the existing storage, for example a length known only later; it neither
// grows the block nor moves the write position.
void CPacketBuffer::put(size_t pos, const uint8_t* bytes, size_t n) {
  PEL_ASSERT_AT(fits(pos, n), "put", 355);
  PEL_ASSERT_AT(bytes != nullptr, "put", 358);
  if (!fits(pos, n) || !bytes || n == 0) return;
  std::memcpy(m_storage + pos, bytes, n);
}

CPacketBuffer& CPacketBuffer::operator<<(const std::string& text) {
  if (!text.empty()) append(text.data(), text.size());
  append<uint8_t>(0);
  return *this;
}

CPacketBuffer& CPacketBuffer::operator<<(const char* text) {
  if (text && *text) append(text, std::strlen(text));
  append<uint8_t>(0);
  return *this;
}

CPacketBuffer& CPacketBuffer::operator>>(bool& v) {
  v = read<uint8_t>() != 0;
  return *this;
}

CPacketBuffer& CPacketBuffer::operator>>(uint64_t& v) {
  // Bounded like every other read, but silent: several replies end with an optional 64-bit tail.
  v = peek<uint64_t>(m_rpos);
  // With 5 bytes left the value is 0 and those 5 are skipped, so nothing after it is read from the
  // middle of a number.
  m_rpos = fits(m_rpos, sizeof v) ? m_rpos + static_cast<uint32_t>(sizeof v) : m_capacity;
  return *this;
}

CPacketBuffer& CPacketBuffer::operator>>(std::string& text) {
  text.clear();
  // A text without its zero ends at the end of the storage, without an assertion.
  while (m_rpos < m_capacity) {
    char c = static_cast<char>(m_storage[m_rpos++]);
    if (c == '\0') break;
    text.push_back(c);
  }
  return *this;
}

void CPacketBuffer::readCString(char* field, size_t fieldSize) {
  size_t kept = 0;
  while (m_rpos < m_capacity) {
    char c = static_cast<char>(m_storage[m_rpos++]);
    if (c == '\0') break;
    // Keeps one place for the final zero but goes on consuming: "abcdef" into a field of 4 stores
    // "abc" and moves the read position by 7, to the start of the next value.
    if (kept + 1 < fieldSize) field[kept++] = c;
  }
  if (fieldSize) field[kept] = '\0';
}

void CPacketBuffer::read(uint8_t* dst, size_t n) {
  PEL_ASSERT_AT(fits(m_rpos, n), "read", 222);
  // Unlike the typed reads, a short read keeps what is there: asking for 10 with 6 left gives 6
  // real bytes and 4 zeros.
  size_t have = remaining() < n ? remaining() : n;
  if (have) std::memcpy(dst, m_storage + m_rpos, have);
  if (have < n) std::memset(dst + have, 0, n - have);
  m_rpos += static_cast<uint32_t>(have);
}

std::string CPacketBuffer::peekText(size_t pos, size_t width) const {
  std::string text;
  if (pos >= m_capacity) return text;
  size_t end = fits(pos, width) ? pos + width : m_capacity;
  const uint8_t* start = m_storage + pos;
  const void* zero = std::memchr(start, 0, end - pos);
  size_t len = zero ? static_cast<const uint8_t*>(zero) - start : end - pos;
  text.assign(reinterpret_cast<const char*>(start), len);
  return text;
}

// Writes a mask byte, then just the nonzero bytes, lowest first; bit i of the mask stands for byte
// i. 0x120034 becomes 05 34 12, and zero becomes a single 00.
void CPacketBuffer::appendPackGUID(uint64_t value) {
  uint8_t packed[9] = {0};
  size_t n = 1;
  for (int i = 0; i < 8; ++i) {
    uint8_t byte = static_cast<uint8_t>(value >> (8 * i));
    if (byte) {
      packed[0] |= static_cast<uint8_t>(1u << i);
      packed[n++] = byte;
    }
  }
  append(packed, n);
}

void CPacketBuffer::readPackGUID(uint64_t& out) {
  out = 0;
  PEL_ASSERT_AT(m_rpos < m_capacity, "readPackGUID", 230);
  if (m_rpos >= m_capacity) return;
  uint8_t mask = m_storage[m_rpos++];
  for (int i = 0; i < 8; ++i) {
    if (!(mask & (1u << i))) continue;
    PEL_ASSERT_AT(m_rpos < m_capacity, "readPackGUID", 242);
    // A truncated value keeps the bytes decoded so far in out.
    if (m_rpos >= m_capacity) return;
    out |= static_cast<uint64_t>(m_storage[m_rpos++]) << (8 * i);
  }
}

void CPacketBuffer::AppendPackedTime(time_t t) {
  struct tm lt;
  localtime_r(&t, &lt);
  // Minutes take bits 0 to 5, hours 6 to 10, weekday 11 to 13, day from zero 14 to 19, month from
  // zero 20 to 23, years since 2000 from 24 up; seconds are dropped. Friday 15 March 2024, 13:45
  // local time, packs to 0x1823AB6D.
  uint32_t packed = static_cast<uint32_t>(lt.tm_min) | static_cast<uint32_t>(lt.tm_hour) << 6 |
                    static_cast<uint32_t>(lt.tm_wday) << 11 | static_cast<uint32_t>(lt.tm_mday - 1) << 14 |
                    static_cast<uint32_t>(lt.tm_mon) << 20 | static_cast<uint32_t>(lt.tm_year - 100) << 24;
  append<uint32_t>(packed);
}

time_t CPacketBuffer::ReadPackedTime() {
  uint32_t packed = read<uint32_t>();
  struct tm lt = {};
  lt.tm_min = packed & 0x3F;
  lt.tm_hour = (packed >> 6) & 0x1F;
  // The weekday bits are passed over because mktime works the weekday out from the date. The day
  // is stored from zero, hence the added 1.
  lt.tm_mday = static_cast<int>((packed >> 14) & 0x3F) + 1;
  lt.tm_mon = (packed >> 20) & 0xF;
  lt.tm_year = static_cast<int>((packed >> 24) & 0x1F) + 100;
  tzset();
  return std::mktime(&lt) + timezone;
}

CPacketBuffer& CPacketBuffer::ReadPackedTime(time_t& out) {
  out = ReadPackedTime();
  return *this;
}

std::string CPacketBuffer::printm_storage() const {
  std::string out = "STORAGE_SIZE: " + std::to_string(m_capacity);
  for (uint32_t i = 0; i < m_capacity; ++i) {
    out.push_back(static_cast<char>(m_storage[i]));
    out += " - ";
  }
  return out + " ";
}

std::string CPacketBuffer::textlike() const {
  std::string out = "STORAGE_SIZE: " + std::to_string(m_capacity);
  if (m_capacity) out.append(reinterpret_cast<const char*>(m_storage), m_capacity);
  return out + " ";
}

std::string CPacketBuffer::hexlike() const {
  std::string out = "STORAGE_SIZE: " + std::to_string(m_capacity);
  char hex[8];
  for (uint32_t i = 0; i < m_capacity; ++i) {
    // Sixteen bytes to a row, with a bar before the ninth; the first row also starts on a new
    // line, below the size.
    if (i % 16 == 0) out.push_back('\n');
    else if (i % 8 == 0) out += "| ";
    std::snprintf(hex, sizeof hex, "%2X ", m_storage[i]);
    out += hex;
  }
  return out + " ";
}
