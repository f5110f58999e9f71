// An overlay ".res" file: its header and sector table, then the stream over it, read in pieces,
// sought around and taken whole.
#include "ResourcesManager/ArchiveFixture.h"
#include "ResourcesManager/Bundle/BundleFormats.h"
#include "ResourcesManager/Bundle/ResourceStreamCache.h"
#include "fixtures/TempDir.h"
#include "fuzz/FuzzTarget.h"

namespace {

std::string asText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

zorfuzz::Seeds seeds() {
  const zortest::Bytes text = zortest::textBytes(3000, 7), noise = zortest::randomBytes(500, 8);
  return {asText(bundle::encodeResFile(text.data(), text.size(), 700)),
          asText(bundle::encodeResFile(noise.data(), noise.size(), 128)),
          asText(bundle::encodeResFile(text.data(), text.size(), 900, zortest::lzmaBlock)),
          asText(bundle::encodeResFile(nullptr, 0, 1000))};
}

void one(const uint8_t* data, size_t size) {
  CacheFileHeader header;
  std::vector<FileSector> sectors;
  std::string error;
  bundle::decodeResHeader(data, size, &header, &sectors, &error);

  // The stream maps a file: one per process, rewritten for each input.
  static const std::string path = zortest::programDir() + "fuzz.res";
  zortest::writeFile(path, std::string(reinterpret_cast<const char*>(data), size));
  ResourceStreamCache* stream = ResourceStreamCache::createFromPath(path.c_str());
  if (!stream) return;
  char buffer[333];
  while (stream->read(buffer, sizeof buffer) == sizeof buffer) {
  }
  stream->seek(100, 2);  // 100 before the end
  stream->read(buffer, sizeof buffer);
  stream->seek(7, 0);
  stream->read(buffer, 1);
  stream->data();
  delete stream;
}

}  // namespace

ZOR_FUZZ_TARGET(ResStream, seeds, one)
