/*
 * Turns index records and resource content into their stored files and back. Writers compress a
 * payload, encipher it with a key and put a header in front; readers check the header, then
 * decipher, decode and hand out results only once the checks have passed. The cache index and
 * sector table keys are computed from the header itself, so a writer must complete the header
 * before enciphering, and a changed header field spoils the payload. The bundle index uses one
 * fixed key instead. In a resource file only the sector table is enciphered, while the sectors
 * hold whatever the encoder returned.
 */
#include "ResourcesManager/Bundle/BundleFormats.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "ResourcesManager/Bundle/BlockCodec.h"
#include "ResourcesManager/Bundle/BundleCrypt.h"

namespace bundle {
namespace {

bool fail(std::string* error, const char* reason) {
  if (error) *error = reason;
  return false;
}

// Runs over the raw bytes of the value, reserved fields included, so T must be packed and fully
// initialised.
template <class T>
uint32_t crcOf(const T& value) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(&value), sizeof value));
}

// Decipher `stored` (a copy) and decode it into `count` records of T.
template <class T>
bool decodeRecords(const uint8_t* stored, size_t storedLength, uint64_t count, uint32_t key, std::vector<T>* out,
                   std::string* error) {
  const uint64_t plainBytes = count * sizeof(T);
  // Checked before anything is allocated, so a false count cannot ask for huge memory: 100 stored
  // bytes allow 103200 plain bytes, which is at most 3558 FileIndex records.
  if (plainBytes > uint64_t(storedLength) * kMaxExpansion) return fail(error, "record count does not fit the payload");
  std::vector<uint8_t> payload(stored, stored + storedLength);
  // Deciphering comes first because the method byte that decodeBlock reads is enciphered too.
  BundleCrypt::DecryptBlock(payload.data(), static_cast<unsigned>(payload.size()), key);
  // A local list, so *out keeps its old content when decoding fails.
  std::vector<T> records(static_cast<size_t>(count));
  if (!decodeBlock(payload.data(), payload.size(), reinterpret_cast<uint8_t*>(records.data()),
                   static_cast<size_t>(plainBytes), BlockForm::Multi, error))
    return false;
  *out = std::move(records);
  return true;
}

// A header followed by a payload, in one allocation.
template <class T>
std::vector<uint8_t> joined(const T& header, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> out(sizeof header + payload.size());
  std::memcpy(out.data(), &header, sizeof header);
  if (!payload.empty()) std::memcpy(out.data() + sizeof header, payload.data(), payload.size());
  return out;
}

}  // namespace

uint32_t indexKey() { return BundleCrypt::HashString("(resource index)", BundleCrypt::HashFileKey); }

uint32_t cacheKey(const CacheIndexHeader& header) {
  return crcOf(header) ^ header.bundleVersion ^ (header.updatedCount * 0x9E3779B1u) ^
         (header.ignoredCount * 0x85EBCA77u);
}

// The table's offset enters twice, through the checksum and by itself, so the key can only be
// computed once the table's place in the file is known.
uint32_t sectorTableKey(const CacheFileHeader& header) {
  return crcOf(header) ^ static_cast<uint32_t>(header.sectorTableOffset) ^ 0x7E5EC7ABu;
}

FileIndex makeFileIndex(uint64_t key, uint8_t scheme, uint64_t size, uint32_t version) {
  FileIndex r;
  // The reserved bytes are written to file with the record, so they must be zero for equal input
  // to give equal output.
  std::memset(&r, 0, sizeof r);
  r.key = key;
  r.scheme = scheme;
  r.size = size;
  r.version = version;
  return r;
}

bool decodeBundleIndex(const uint8_t* data, size_t length, BundleIndexHeader* header, std::vector<FileIndex>* records,
                       std::string* error) {
  BundleIndexHeader h;
  if (length < sizeof h) return fail(error, "index shorter than its header");
  std::memcpy(&h, data, sizeof h);
  if (h.magic != kIndexMagic) return fail(error, "not an index (bad magic)");
  // Subtracting from length cannot wrap, as the header is known to fit. Bytes after the payload
  // are ignored.
  if (h.compressedLength > length - sizeof h) return fail(error, "index payload runs past the end of the file");
  if (!decodeRecords(data + sizeof h, h.compressedLength, h.count, indexKey(), records, error)) return false;
  *header = h;
  return true;
}

std::vector<uint8_t> encodeBundleIndex(uint32_t version, const std::vector<FileIndex>& records) {
  // Compression has to come before the cipher, since enciphered bytes hardly shrink. An empty list
  // gives an empty payload and a file of just the header.
  std::vector<uint8_t> payload =
      encodeBlockZlib(reinterpret_cast<const uint8_t*>(records.data()), records.size() * sizeof(FileIndex));
  BundleCrypt::EncryptBlock(payload.data(), static_cast<unsigned>(payload.size()), indexKey());
  BundleIndexHeader h;
  std::memset(&h, 0, sizeof h);
  h.magic = kIndexMagic;
  h.count = static_cast<uint32_t>(records.size());
  h.compressedLength = static_cast<uint32_t>(payload.size());
  h.version = version;
  return joined(h, payload);
}

bool decodeCacheIndex(const uint8_t* data, size_t length, CacheIndexHeader* header, std::vector<FileIndex>* updated,
                      std::vector<FileIndex>* ignored, std::string* error) {
  CacheIndexHeader h;
  if (length < sizeof h) return fail(error, "cache index shorter than its header");
  std::memcpy(&h, data, sizeof h);
  if (h.magic != kIndexMagic) return fail(error, "not a cache index (bad magic)");
  // Added in 64 bits, so two large 32-bit counts cannot wrap to a small total.
  const uint64_t total = uint64_t(h.updatedCount) + h.ignoredCount;
  std::vector<FileIndex> all;
  if (total > 0 && !decodeRecords(data + sizeof h, length - sizeof h, total, cacheKey(h), &all, error)) return false;
  // Both lists share one payload, updated records first: with counts 3 and 2, records 0 to 2 are
  // updated and 3 to 4 ignored.
  updated->assign(all.begin(), all.begin() + h.updatedCount);
  ignored->assign(all.begin() + h.updatedCount, all.end());
  *header = h;
  return true;
}

std::vector<uint8_t> encodeCacheIndex(uint32_t bundleVersion, uint32_t contentVersion,
                                      const std::vector<FileIndex>& updated, const std::vector<FileIndex>& ignored) {
  CacheIndexHeader h;
  h.magic = kIndexMagic;
  h.bundleVersion = bundleVersion;
  h.contentVersion = contentVersion;
  h.updatedCount = static_cast<uint32_t>(updated.size());
  h.ignoredCount = static_cast<uint32_t>(ignored.size());
  // With no records the file is the header alone; decodeCacheIndex likewise skips decoding when
  // the total is 0.
  if (updated.empty() && ignored.empty()) return joined(h, {});
  std::vector<FileIndex> all(updated);
  all.insert(all.end(), ignored.begin(), ignored.end());
  std::vector<uint8_t> payload =
      encodeBlockZlib(reinterpret_cast<const uint8_t*>(all.data()), all.size() * sizeof(FileIndex));
  BundleCrypt::EncryptBlock(payload.data(), static_cast<unsigned>(payload.size()), cacheKey(h));
  return joined(h, payload);
}

bool decodeResHeader(const uint8_t* data, size_t length, CacheFileHeader* header, std::vector<FileSector>* sectors,
                     std::string* error) {
  CacheFileHeader h;
  if (length < sizeof h) return fail(error, "resource file shorter than its header");
  std::memcpy(&h, data, sizeof h);
  if (h.magic != kCacheFileMagic) return fail(error, "not a resource file (bad magic)");
  const uint64_t tableOffset = static_cast<uint32_t>(h.sectorTableOffset);
  // The offset is tested first, as otherwise the subtraction after it could wrap.
  if (tableOffset > length || h.sectorTableLength > length - tableOffset)
    return fail(error, "sector table runs past the end of the file");
  std::vector<FileSector> list;
  if (h.sectorCount > 0 &&
      !decodeRecords(data + tableOffset, h.sectorTableLength, h.sectorCount, sectorTableKey(h), &list, error))
    return false;
  uint64_t total = 0;
  for (const FileSector& s : list) {
    const uint64_t offset = static_cast<uint32_t>(s.offset);
    if (offset > length || s.compressedSize > length - offset) return fail(error, "sector runs past the end of the file");
    // Equal sizes mean a sector stored unchanged. A compressed size of 0 passes only with an
    // uncompressed size of 0, because the limit is then 0 too.
    if (s.compressedSize > s.uncompressedSize || uint64_t(s.uncompressedSize) > uint64_t(s.compressedSize) * kMaxExpansion)
      return fail(error, "sector sizes out of range");
    total += s.uncompressedSize;
  }
  if (total != static_cast<uint32_t>(h.contentSize)) return fail(error, "sector sizes do not add up to the content size");
  *header = h;
  *sectors = std::move(list);
  return true;
}

std::vector<uint8_t> encodeResFile(const uint8_t* content, size_t length, uint32_t sectorSize, BlockEncoder encode) {
  if (sectorSize == 0 || sectorSize > kMaxResSectorSize) sectorSize = 0x10000;
  CacheFileHeader h;
  std::memset(&h, 0, sizeof h);
  h.magic = kCacheFileMagic;
  h.contentSize = length;
  // Space for the header is kept at the front, which makes out.size() a file offset throughout;
  // the header is copied in last.
  std::vector<uint8_t> out(sizeof h);
  std::vector<FileSector> table;
  for (size_t pos = 0; pos < length; pos += sectorSize) {
    const size_t n = std::min<size_t>(sectorSize, length - pos);
    // The encoder must not return more than n bytes, or decodeResHeader refuses the file. With
    // 65536-byte sectors, 150000 bytes of content make sectors of 65536, 65536 and 18928.
    std::vector<uint8_t> stored = encode(content + pos, n);
    FileSector s;
    s.offset = out.size();
    s.uncompressedSize = static_cast<uint32_t>(n);
    s.compressedSize = static_cast<uint32_t>(stored.size());
    table.push_back(s);
    out.insert(out.end(), stored.begin(), stored.end());
  }
  std::vector<uint8_t> packedTable =
      encodeBlockZlib(reinterpret_cast<const uint8_t*>(table.data()), table.size() * sizeof(FileSector));
  h.sectorTableOffset = out.size();
  h.sectorTableLength = static_cast<uint32_t>(packedTable.size());
  h.sectorCount = static_cast<uint32_t>(table.size());
  // The key covers the table's offset, length and count, so those three are set just above and the
  // header must not change after this.
  BundleCrypt::EncryptBlock(packedTable.data(), static_cast<unsigned>(packedTable.size()), sectorTableKey(h));
  out.insert(out.end(), packedTable.begin(), packedTable.end());
  std::memcpy(out.data(), &h, sizeof h);
  return out;
}

}  // namespace bundle
