/*
 * Derives ids by running CRC-32 over a text, an MD5 digest or a drawn number; the random kind is
 * checked against the shared m_Hashs list but not added to it.
 */
#include "image/PelTextureHash.h"
#include <zlib.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "support/SSL/MD5.h"

std::vector<uint32_t> PelTextureHash::m_Hashs;

uint32_t PelTextureHash::_toHash(const void* bytes, size_t length) {
  // The start value is 0, which is also the result for a length of 0.
  uLong crc = crc32(0L, Z_NULL, 0);
  const Bytef* p = static_cast<const Bytef*>(bytes);
  // zlib takes 32-bit lengths; longer data goes in pieces.
  while (length > 0) {
    // The running crc carries over between pieces, so 3 GiB taken as three pieces gives the same
    // value as one run.
    const uInt piece = static_cast<uInt>(std::min<size_t>(length, 1u << 30));
    crc = crc32(crc, p, piece);
    p += piece;
    length -= piece;
  }
  return static_cast<uint32_t>(crc);
}

uint32_t PelTextureHash::hashFormPath(const char* path) { return path ? _toHash(path, std::strlen(path)) : 0; }

uint32_t PelTextureHash::hashFormData(const void* data, size_t length) {
  MD5Hash md5;
  // Null data counts as empty, whatever the length says.
  md5.UpdateData(static_cast<const uint8_t*>(data), data ? length : 0);
  md5.Finalize();
  return _toHash(md5.GetDigest(), static_cast<size_t>(md5.GetLength()));
}

uint32_t PelTextureHash::hashFormRandom() {
  uint32_t id;
  do {
    const uint32_t drawn = static_cast<uint32_t>(lrand48());
    id = _toHash(&drawn, sizeof drawn);
  } while (isExist(id));
  return id;
}

bool PelTextureHash::isExist(uint32_t id) { return std::find(m_Hashs.begin(), m_Hashs.end(), id) != m_Hashs.end(); }
