// A stream over a downloaded ".res" file of the overlay: the file is mapped, and each sector
// is decompressed into the content buffer only when a read reaches it (at most once). A sector
// that does not decode fails closed: reads touching it give 0 and data() null, as the archive
// stream does, so a damaged file never hands out bytes it did not decode.
#pragma once
#include <cstdint>
#include <vector>

#include "ResourcesManager/Bundle/BundleFormats.h"
#include "ResourcesManager/ResourcesManager.h"

struct CacheFileSector : FileSector {
  bool decoded = false;
  bool damaged = false;  // tried once and failed; not tried again
  CacheFileSector& operator=(const FileSector& s) {
    offset = s.offset;
    uncompressedSize = s.uncompressedSize;
    compressedSize = s.compressedSize;
    decoded = false;
    damaged = false;
    return *this;
  }
};

class ResourceStreamCache : public ResourceStream {
public:
  // The overlay file of the key; null when it is missing, cannot be mapped or is malformed.
  static ResourceStreamCache* create(uint64_t key);
  // The same for a file at an explicit path.
  static ResourceStreamCache* createFromPath(const char* path);
  ~ResourceStreamCache() override;

  unsigned getSize() override { return m_size; }
  const void* data() override;
  unsigned read(void* buffer, unsigned count) override;
  bool seek(int offset, int origin) override;
  unsigned GetPosition() const override { return m_position; }

  // How many times a sector decode was tried (each sector at most once).
  unsigned decodeCount() const { return m_decodeCount; }

  static std::string pathForKey(uint64_t key);

private:
  ResourceStreamCache() {}
  bool init(const char* path);
  // False when the sector is damaged.
  bool decodeSector(size_t index, uint64_t start, const char* function, int line);

  const unsigned char* m_map = nullptr;
  size_t m_mapLength = 0;
  unsigned m_position = 0;
  unsigned m_size = 0;
  CacheFileHeader m_header{};
  unsigned char* m_content = nullptr;
  std::vector<CacheFileSector> m_sectors;
  bool m_allDecoded = false;
  unsigned m_decodeCount = 0;
};
