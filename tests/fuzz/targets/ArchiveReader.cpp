// The resource archive reader on archive bytes: open, then read the entries the seeds hold,
// whole, in odd-sized pieces and from the middle, and decode the bundle index among them.
#include "ResourcesManager/ArchiveFixture.h"
#include "ResourcesManager/Bundle/BundleFormats.h"
#include "ResourcesManager/Bundle/MpqArchive.h"
#include "fixtures/TempDir.h"
#include "fuzz/FuzzTarget.h"

namespace {

using zortest::ArchiveEntry;

// The names match the seeds' entries, because a mutated archive is only read deeply where a lookup
// still succeeds.
const char* const kNames[] = {bundle::kBundleIndexName, "Script/main.lua", "ui\\b.bin", "enc.bin", "one.bin",
                              "bz.bin", "lz.bin", "lzone.bin", "(listfile)"};

// Writes real archives to a temporary folder and returns their bytes. Between them the entries
// cover stored, compressed, encrypted and single-unit data.
zorfuzz::Seeds seeds() {
  std::vector<FileIndex> records;
  for (unsigned i = 0; i < 4; ++i) records.push_back(bundle::makeFileIndex(0x1000 + i, i % 2, 100 * i, 3));
  const std::vector<ArchiveEntry> entries = {
      {bundle::kBundleIndexName, bundle::encodeBundleIndex(3, records)},
      {"Script/main.lua", zortest::textBytes(2500, 1)},
      {"ui\\b.bin", zortest::randomBytes(700, 2), 0},
      {"enc.bin", zortest::textBytes(1500, 3), bundle::kFileCompress | bundle::kFileEncrypted | bundle::kFileFixKey},
      {"one.bin", zortest::textBytes(600, 4), bundle::kFileCompress | bundle::kFileSingleUnit},
      {"bz.bin", zortest::textBytes(1200, 5), bundle::kFileCompress, 0x10},
  };
  zortest::TempDir dir;
  zorfuzz::Seeds out;
  // One seed for each format version; a version that cannot be written is left out, and the others
  // still count.
  for (unsigned version = 1; version <= 4; ++version) {
    // 1 KB sectors: the entries span several.
    if (!zortest::writeArchive(dir.file("a.rpq"), entries, version, true, 1)) continue;
    out.push_back(zortest::readFile(dir.file("a.rpq")));
  }
  // LZMA sectors, fixed and checked by the archive library (format 2 only).
  if (zortest::writeArchive(dir.file("l.rpq"),
                            {entries[0],
                             {"lz.bin", zortest::textBytes(2500, 6), bundle::kFileCompress, 0x12},
                             {"lzone.bin", zortest::textBytes(900, 7), bundle::kFileCompress | bundle::kFileSingleUnit, 0x12}},
                            2, true, 1))
    out.push_back(zortest::readFile(dir.file("l.rpq")));
  // The same kind of archive with user data in front, so that opening also meets one that does not
  // begin at the first byte.
  if (zortest::writeArchive(dir.file("u.rpq"), {entries[0], entries[1]}, 2, true, 1)) {
    zortest::prependUserData(dir.file("u.rpq"), 40);
    out.push_back(zortest::readFile(dir.file("u.rpq")));
  }
  return out;
}

void one(const uint8_t* data, size_t size) {
  std::string error;
  auto archive = bundle::MpqArchive::open(bundle::ByteSource::fromBytes(std::vector<uint8_t>(data, data + size)), &error);
  if (!archive) return;
  std::vector<uint8_t> whole;
  // The index is decoded only if it could be read whole; the decoder's verdict is ignored, since
  // damaged input may well be refused.
  if (archive->readWhole(bundle::kBundleIndexName, &whole)) {
    BundleIndexHeader header;
    std::vector<FileIndex> records;
    bundle::decodeBundleIndex(whole.data(), whole.size(), &header, &records, &error);
  }
  for (const char* name : kNames) {
    std::unique_ptr<bundle::MpqFile> file = archive->openEntry(name, 0, &error);
    // An entry that is damaged or absent does not stop the others from being tried.
    if (!file) continue;
    uint8_t buffer[777];
    // A short read ends the loop: 2500 bytes come as three pieces of 777 and one of 169. The
    // second piece covers bytes 777 to 1553 and so crosses the 1024-byte sector border.
    while (file->read(buffer, sizeof buffer) == sizeof buffer) {
    }
    // Jumps to just past the middle, for 2500 bytes to 1251, inside the second sector. An empty
    // entry gets position 1, beyond its end.
    file->setPosition(file->size() / 2 + 1);
    file->read(buffer, sizeof buffer);
  }
}

}  // namespace

// The name given here is also the folder under regressions/ that the replay test reads.
ZOR_FUZZ_TARGET(ArchiveReader, seeds, one)
