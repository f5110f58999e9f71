// The two index formats: the first byte chooses the bundle index ("gp_listinfo", "RES.idx")
// or the overlay's "Cache.idx"; the rest is the file.
#include "ResourcesManager/Bundle/BundleFormats.h"
#include "fuzz/FuzzTarget.h"

namespace {

// Puts the choosing byte that one() reads in front of the encoded file.
std::string asText(uint8_t kind, const std::vector<uint8_t>& bytes) {
  return std::string(1, static_cast<char>(kind)) + std::string(bytes.begin(), bytes.end());
}

zorfuzz::Seeds seeds() {
  std::vector<FileIndex> a, b;
  for (unsigned i = 0; i < 5; ++i) a.push_back(bundle::makeFileIndex(0xABC000 + i, i % 3, 4096 * i, 7 + i));
  for (unsigned i = 0; i < 2; ++i) b.push_back(bundle::makeFileIndex(0xDEF000 + i, 0, 10, 2));
  // Each format gets a filled index and an empty one, so the fuzzer starts with both record loops
  // and bare headers.
  return {asText(0, bundle::encodeBundleIndex(4, a)), asText(0, bundle::encodeBundleIndex(1, {})),
          asText(1, bundle::encodeCacheIndex(3, 5, a, b)), asText(1, bundle::encodeCacheIndex(3, 4, {}, {}))};
}

void one(const uint8_t* data, size_t size) {
  // Without a first byte there is nothing to choose by, and size - 1 would wrap round to a huge
  // length.
  if (size == 0) return;
  std::string error;
  // Only the lowest bit counts, so every first byte selects a format: 0x41 is odd and means the
  // cache index.
  if (data[0] % 2 == 0) {
    BundleIndexHeader header;
    std::vector<FileIndex> records;
    bundle::decodeBundleIndex(data + 1, size - 1, &header, &records, &error);
  } else {
    CacheIndexHeader header;
    std::vector<FileIndex> updated, ignored;
    bundle::decodeCacheIndex(data + 1, size - 1, &header, &updated, &ignored, &error);
  }
}

}  // namespace

ZOR_FUZZ_TARGET(BundleIndexes, seeds, one)
