#include "ArchiveFixture.h"

#include "fixtures/TempDir.h"

namespace zortest {

bool writeArchive(const std::string& path, const std::vector<ArchiveEntry>& entries, unsigned formatVersion, bool patch,
                  unsigned sectorShift, std::string* error) {
  bundle::ArchiveWriteOptions options;
  options.formatVersion = formatVersion;
  options.sectorShift = sectorShift;
  options.maxFileCount = static_cast<unsigned>(entries.size()) * 2 + 8;
  bundle::ArchiveWriter writer;
  if (!writer.create(path, options, error)) return false;
  for (const ArchiveEntry& e : entries)
    if (!writer.add(e.name, e.bytes, e.flags, e.compression, e.locale, error)) return false;
  if (!writer.close(error)) return false;
  return !patch || bundle::patchArchiveSignatures(path, bundle::kStandardSignatures, bundle::kBundleSignatures, error);
}

void prependJunk(const std::string& path, size_t junk) {
  std::string bytes = readFile(path);
  writeFile(path, std::string(junk, 'J') + bytes);
}

void prependUserData(const std::string& path, size_t userDataSize) {
  const std::string archive = readFile(path);
  const uint32_t headerOffset = static_cast<uint32_t>((16 + userDataSize + 0x1FF) & ~size_t(0x1FF));
  std::string record(headerOffset, '\0');
  const uint32_t words[4] = {bundle::kBundleSignatures.userData, static_cast<uint32_t>(userDataSize), headerOffset, 16};
  for (int i = 0; i < 4; ++i)
    for (int b = 0; b < 4; ++b) record[i * 4 + b] = static_cast<char>(words[i] >> (8 * b));
  for (size_t i = 16; i < 16 + userDataSize; ++i) record[i] = 'U';
  writeFile(path, record + archive);
}

}  // namespace zortest
