// 32-bit texture ids: CRC-32 of a path, of a digest of data, or of a random number not yet
// listed in m_Hashs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class PelTextureHash {
public:
  // Of the path's bytes, terminator excluded: 0 for the empty text and for null.
  static uint32_t hashFormPath(const char* path);
  // Of the data's 16-byte MD5 digest.
  static uint32_t hashFormData(const void* data, size_t length);
  static uint32_t hashFormRandom();
  // The standard CRC-32 (zlib's) of the bytes.
  static uint32_t _toHash(const void* bytes, size_t length);
  static bool isExist(uint32_t id);

  static std::vector<uint32_t> m_Hashs;
};
