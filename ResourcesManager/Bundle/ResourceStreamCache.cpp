/*
 * Maps a resource file read-only and unpacks its sectors into one buffer of the full content size,
 * only as callers need them. init() maps the file, has its header decoded and allocates the
 * buffer; read() and data() then pass through decodeSector() before handing out bytes. When init()
 * fails part way, the destructor releases whatever was already acquired.
 */
#include "ResourcesManager/Bundle/ResourceStreamCache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "PelMemory/PelMemoryAllocator.h"
#include "ResourcesManager/Bundle/BlockCodec.h"
#include "ResourcesManager/Bundle/ResourcesManagerBundle.h"
#include "support/Assert.h"
#include "support/Log.h"

std::string ResourceStreamCache::pathForKey(uint64_t key) {
  char name[48];
  std::snprintf(name, sizeof name, "Resources/%" PRIu64 ".res", key);
  return ResourcesManagerBundle::documentPath() + name;
}

ResourceStreamCache* ResourceStreamCache::create(uint64_t key) { return createFromPath(pathForKey(key).c_str()); }

ResourceStreamCache* ResourceStreamCache::createFromPath(const char* path) {
  ResourceStreamCache* stream = new ResourceStreamCache;
  if (!stream) return nullptr;
  if (!stream->init(path)) {
    delete stream;
    return nullptr;
  }
  return stream;
}

ResourceStreamCache::~ResourceStreamCache() {
  // The mapping is kept for the stream's whole life because sectors are decoded from it on demand.
  if (m_map) munmap(const_cast<unsigned char*>(m_map), m_mapLength);
  if (m_content) PelMemoryAllocator::Free(m_content);
}

bool ResourceStreamCache::init(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // Empty files are refused here, as mmap rejects a zero length.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
    ::close(fd);
    return false;
  }
  m_mapLength = static_cast<size_t>(st.st_size);
  void* map = mmap(nullptr, m_mapLength, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) return false;
  m_map = static_cast<const unsigned char*>(map);

  std::vector<FileSector> sectors;
  std::string why;
  if (!bundle::decodeResHeader(m_map, m_mapLength, &m_header, &sectors, &why)) {
    Dov::XLogError("ResourceStreamCache [init] %s: %s", path, why.c_str());
    return false;
  }
  m_sectors.resize(sectors.size());
  for (size_t i = 0; i < sectors.size(); ++i) m_sectors[i] = sectors[i];
  m_size = static_cast<uint32_t>(m_header.contentSize);
  m_content = static_cast<unsigned char*>(PelMemoryAllocator::Allocate(m_size ? m_size : 1));
  if (!m_content) return false;
  // A damaged sector's room may be half written; nothing of the buffer is ever left unset.
  std::memset(m_content, 0, m_size ? m_size : 1);
  return true;
}

// `start` is the sector's place in the content, the sum of the uncompressed sizes before it, which
// callers add up as they walk the table. Either outcome is remembered, so a damaged sector is
// tried, and asserted on, only once.
bool ResourceStreamCache::decodeSector(size_t index, uint64_t start, const char* function, int line) {
  CacheFileSector& s = m_sectors[index];
  if (s.decoded) return true;
  if (s.damaged) return false;
  // The header reader checked that the sector lies in the file and the sizes add up.
  const bool ok = bundle::decodeBlock(m_map + static_cast<uint32_t>(s.offset), s.compressedSize, m_content + start,
                                      s.uncompressedSize, bundle::BlockForm::Single);
  PEL_ASSERT_AT(ok, function, line);
  ++m_decodeCount;
  if (ok) s.decoded = true;
  else s.damaged = true;
  return ok;
}

const void* ResourceStreamCache::data() {
  if (!m_allDecoded) {
    uint64_t start = 0;
    bool ok = true;
    for (size_t i = 0; i < m_sectors.size(); ++i) {
      // The call stands before `&& ok` so that the sectors after a damaged one are still decoded.
      ok = decodeSector(i, start, "data", 127) && ok;
      start += m_sectors[i].uncompressedSize;
    }
    if (!ok) return nullptr;
    m_allDecoded = true;
  }
  return m_content;
}

unsigned ResourceStreamCache::read(void* buffer, unsigned count) {
  // All or nothing: with 100 bytes of content, 20 asked for at position 90 gives 0, not 10, and
  // the position stays. The 64-bit sum cannot wrap.
  if (static_cast<uint64_t>(m_position) + count > m_size) return 0;
  if (count == 0) return 0;
  if (!m_allDecoded) {
    const uint64_t from = m_position, to = uint64_t(m_position) + count;
    uint64_t start = 0;
    bool ok = true;
    for (size_t i = 0; i < m_sectors.size(); ++i) {
      const uint64_t end = start + m_sectors[i].uncompressedSize;
      // Both ends touch: a read starting where a sector ends decodes that sector too.
      if (end >= from && start <= to) {
        // Only a sector whose bytes the read needs can fail it.
        const bool decoded = decodeSector(i, start, "read", 170);
        // With two sectors of 100 bytes, a read of 50 at position 100 also decodes the first, but
        // its failure is ignored because its end, 100, is not past `from`.
        if (!decoded && end > from && start < to) ok = false;
      }
      if (end >= to) break;
      start = end;
    }
    if (!ok) return 0;
  }
  return readFromMemory(m_content, m_size, &m_position, buffer, count);
}

bool ResourceStreamCache::seek(int offset, int origin) {
  unsigned target;
  if (!seekTarget(m_position, m_size, offset, origin, &target)) return false;
  m_position = target;
  return true;
}
