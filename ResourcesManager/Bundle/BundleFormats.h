// The bundle's own file formats: the index record, the bundle index ("gp_listinfo" in the
// archive, "RES.idx" on the update server), the overlay's "Cache.idx" and the sector-compressed
// ".res" files. Readers check every count, length and offset against the bytes they were
// given; the derivation of each format's key is in FORMATS.md beside this file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ResourcesManager/Bundle/BlockCodec.h"

#pragma pack(push, 1)
struct FileIndex {
  uint64_t key;
  uint8_t scheme;  // 0: every resource scheme; s + 1: only scheme s
  uint8_t reserved[8];
  uint64_t size;  // download size, for progress only
  uint32_t version;
};

struct BundleIndexHeader {
  uint32_t magic;
  uint32_t count;
  uint32_t compressedLength;
  uint32_t version;
  uint8_t reserved[16];
};

struct CacheIndexHeader {
  uint32_t magic;
  uint32_t bundleVersion;
  uint32_t contentVersion;
  uint32_t updatedCount;
  uint32_t ignoredCount;
};

struct CacheFileHeader {
  uint32_t magic;
  uint64_t contentSize;  // low 32 bits used
  uint8_t reserved[8];
  uint64_t sectorTableOffset;  // low 32 bits used
  uint32_t sectorTableLength;
  uint32_t sectorCount;
  uint32_t reserved2;
};

struct FileSector {
  uint64_t offset;  // low 32 bits used
  uint32_t uncompressedSize;
  uint32_t compressedSize;
};
#pragma pack(pop)

static_assert(sizeof(FileIndex) == 29, "FileIndex is 29 bytes");
static_assert(sizeof(BundleIndexHeader) == 32, "BundleIndexHeader is 32 bytes");
static_assert(sizeof(CacheIndexHeader) == 20, "CacheIndexHeader is 20 bytes");
static_assert(sizeof(CacheFileHeader) == 40, "CacheFileHeader is 40 bytes");
static_assert(sizeof(FileSector) == 16, "FileSector is 16 bytes");

namespace bundle {

constexpr uint32_t kIndexMagic = 0x4944582D;      // "-XDI"
constexpr uint32_t kCacheFileMagic = 0x4752442D;  // "-DRG"
constexpr const char* kBundleIndexName = "gp_listinfo";
// Largest sector a ".res" writer makes, and the largest expansion a reader accepts of any
// compressed payload (zlib's own limit): beyond either a file is taken as damaged.
constexpr uint32_t kMaxResSectorSize = 16u << 20;
constexpr uint64_t kMaxExpansion = 1032;

uint32_t indexKey();
uint32_t cacheKey(const CacheIndexHeader& header);
uint32_t sectorTableKey(const CacheFileHeader& header);

FileIndex makeFileIndex(uint64_t key, uint8_t scheme, uint64_t size, uint32_t version);

// Bundle index.
bool decodeBundleIndex(const uint8_t* data, size_t length, BundleIndexHeader* header, std::vector<FileIndex>* records,
                       std::string* error = nullptr);
std::vector<uint8_t> encodeBundleIndex(uint32_t version, const std::vector<FileIndex>& records);

// "Cache.idx". The header's counts are taken from the lists.
bool decodeCacheIndex(const uint8_t* data, size_t length, CacheIndexHeader* header, std::vector<FileIndex>* updated,
                      std::vector<FileIndex>* ignored, std::string* error = nullptr);
std::vector<uint8_t> encodeCacheIndex(uint32_t bundleVersion, uint32_t contentVersion,
                                      const std::vector<FileIndex>& updated, const std::vector<FileIndex>& ignored);

// ".res": the header and the sector table, checked: sectors inside the file, their sizes
// adding up to the content size.
bool decodeResHeader(const uint8_t* data, size_t length, CacheFileHeader* header, std::vector<FileSector>* sectors,
                     std::string* error = nullptr);
// Each sector is one block of the encoder (zlib by default).
using BlockEncoder = std::vector<uint8_t> (*)(const uint8_t* in, size_t length);
std::vector<uint8_t> encodeResFile(const uint8_t* content, size_t length, uint32_t sectorSize,
                                   BlockEncoder encode = encodeBlockZlib);

}  // namespace bundle
