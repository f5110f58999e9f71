/*
 * Writes test archives and reworks their bytes on disk. writeArchive fills and closes an archive,
 * has its LZMA entries repaired and read back, and patches the signatures last, because the repair
 * opens the file through StormLib while it still has the standard ones. lzmaBlock applies the same
 * repair to a single block in memory. The prepend functions put bytes ahead of a finished archive,
 * so they come after writeArchive. Archive writing reports failure as false, with the reason in an
 * optional error string.
 */
#include "ArchiveFixture.h"

#include <cstring>

#include "fixtures/TempDir.h"

// Last: its port header defines many macros.
#include <StormLib.h>

namespace zortest {
namespace {

constexpr uint8_t kLzma = 0x12;

bool fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

// Goes from the highest byte down, so the bytes 01 02 00 00 give 0x0201, or 513. The caller must
// make sure that four bytes exist at the offset.
uint32_t le32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}

bool isLzmaEntry(const ArchiveEntry& e) {
  return (e.flags & bundle::kFileCompress) && e.compression == kLzma && !e.bytes.empty();
}

// Fixes, in the archive's bytes, the LZMA blocks of the entry: each compressed sector, or its
// one unit.
bool fixLzmaEntry(HANDLE archive, const ArchiveEntry& e, std::string& bytes, std::string* error) {
  HANDLE file = nullptr;
  if (!SFileOpenFileEx(archive, e.name.c_str(), SFILE_OPEN_FROM_MPQ, &file)) return fail(error, "no " + e.name);
  ULONGLONG offset = 0;
  DWORD flags = 0, size = 0, stored = 0, sectorSize = 0;
  // The byte offset is later used as an index into the whole file, which relies on the archive
  // starting at the file's first byte. The sector size is asked of the archive, the other facts of
  // the file.
  const bool ok = SFileGetFileInfo(file, SFileInfoByteOffset, &offset, sizeof offset, nullptr) &&
                  SFileGetFileInfo(file, SFileInfoFlags, &flags, sizeof flags, nullptr) &&
                  SFileGetFileInfo(file, SFileInfoFileSize, &size, sizeof size, nullptr) &&
                  SFileGetFileInfo(file, SFileInfoCompressedSize, &stored, sizeof stored, nullptr) &&
                  SFileGetFileInfo(archive, SFileMpqSectorSize, &sectorSize, sizeof sectorSize, nullptr);
  SFileCloseFile(file);
  if (!ok) return fail(error, "no file facts for " + e.name);
  if (flags & MPQ_FILE_ENCRYPTED) return fail(error, "enciphered LZMA entries are not fixed: " + e.name);
  // Fails only for a range past the end of the file. A block as long as its plain data is stored
  // uncompressed, and one with another method byte is not LZMA; both are left alone and count as
  // success.
  auto fix = [&](size_t at, size_t length, size_t expected) {
    if (at + length > bytes.size()) return false;
    if (length < expected && static_cast<uint8_t>(bytes[at]) == kLzma)
      fixLzmaBlock(reinterpret_cast<uint8_t*>(&bytes[at + 1]), length - 1);
    return true;
  };
  // A single unit has no sector table, so its block starts right at the entry's offset.
  if (flags & MPQ_FILE_SINGLE_UNIT) return fix(offset, stored, size) || fail(error, "bad entry " + e.name);
  // Rounds up: 10000 bytes in 4096-byte sectors make 3. The table holds one offset more than that,
  // here 4 offsets in 16 bytes, because each sector ends where the next begins.
  const size_t sectors = (size + sectorSize - 1) / sectorSize;
  if (offset + 4 * (sectors + 1) > bytes.size()) return fail(error, "bad sector table " + e.name);
  for (size_t i = 0; i < sectors; ++i) {
    const uint32_t begin = le32(bytes, offset + 4 * i), end = le32(bytes, offset + 4 * (i + 1));
    // The last sector may be shorter: for 10000 bytes it is 10000 - 8192 = 1808.
    const size_t expected = std::min<size_t>(sectorSize, size - i * sectorSize);
    if (end < begin || !fix(offset + begin, end - begin, expected)) return fail(error, "bad sector table " + e.name);
  }
  return true;
}

bool fixLzmaEntries(const std::string& path, const std::vector<ArchiveEntry>& entries, std::string* error) {
  // The repair is made in this copy while the library has the file open, and is written back only
  // after the archive is closed and if every entry succeeded.
  std::string bytes = readFile(path);
  HANDLE archive = nullptr;
  if (!SFileOpenArchive(path.c_str(), 0, STREAM_FLAG_READ_ONLY, &archive)) return fail(error, "cannot open " + path);
  bool ok = true;
  for (const ArchiveEntry& e : entries)
    if (ok && isLzmaEntry(e)) ok = fixLzmaEntry(archive, e, bytes, error);
  SFileCloseArchive(archive);
  if (!ok) return false;
  writeFile(path, bytes);
  // The library itself must read what it wrote, once fixed.
  if (!SFileOpenArchive(path.c_str(), 0, STREAM_FLAG_READ_ONLY, &archive)) return fail(error, "cannot reopen " + path);
  for (const ArchiveEntry& e : entries) {
    if (!ok || !isLzmaEntry(e)) continue;
    HANDLE file = nullptr;
    // The spare byte exposes an entry that reads back too long. It also makes each read run past
    // the end, which StormLib reports as a failure, so a read that delivered bytes is accepted
    // too.
    Bytes got(e.bytes.size() + 1);
    DWORD read = 0;
    ok = SFileOpenFileEx(archive, e.name.c_str(), SFILE_OPEN_FROM_MPQ, &file) &&
         (SFileReadFile(file, got.data(), static_cast<DWORD>(got.size()), &read, nullptr) || read > 0);
    if (file) SFileCloseFile(file);
    got.resize(read);
    if (!ok || got != e.bytes) ok = fail(error, "the archive library does not read back " + e.name);
  }
  SFileCloseArchive(archive);
  return ok;
}

}  // namespace

// Expects the bytes after the method byte. The first five move up by one, overwriting the sixth,
// and a zero goes in front: a b c d e x becomes 0 a b c d e. Running it twice would shift them
// again, so each block must be fixed once.
void fixLzmaBlock(uint8_t* block, size_t length) {
  if (length < 6) return;
  std::memmove(block + 1, block, 5);
  block[0] = 0;
}

Bytes lzmaBlock(const uint8_t* in, size_t length) {
  Bytes stored(in, in + length);
  Bytes packed(length + 64);
  // Passed in as the room available and returned as the length used.
  int packedLength = static_cast<int>(packed.size());
  if (!SCompCompress(packed.data(), &packedLength, stored.data(), static_cast<int>(length), kLzma, 0, 0) ||
      packedLength <= 0 || static_cast<size_t>(packedLength) >= length || packed[0] != kLzma)
    return stored;
  packed.resize(static_cast<size_t>(packedLength));
  fixLzmaBlock(packed.data() + 1, packed.size() - 1);
  Bytes back(length);
  int backLength = static_cast<int>(back.size());
  if (SCompDecompress2(back.data(), &backLength, packed.data(), static_cast<int>(packed.size())) <= 0 ||
      static_cast<size_t>(backLength) != length || back != stored)
    return Bytes();  // not a block the library reads: no block at all, so that a test fails loudly
  return packed;
}

bool writeArchive(const std::string& path, const std::vector<ArchiveEntry>& entries, unsigned formatVersion, bool patch,
                  unsigned sectorShift, std::string* error) {
  bundle::ArchiveWriteOptions options;
  options.formatVersion = formatVersion;
  options.sectorShift = sectorShift;
  // Leaves spare room and is never zero: 10 entries give 28, none give 8.
  options.maxFileCount = static_cast<unsigned>(entries.size()) * 2 + 8;
  bundle::ArchiveWriter writer;
  if (!writer.create(path, options, error)) return false;
  for (const ArchiveEntry& e : entries)
    if (!writer.add(e.name, e.bytes, e.flags, e.compression, e.locale, error)) return false;
  if (!writer.close(error)) return false;
  for (const ArchiveEntry& e : entries)
    if (isLzmaEntry(e)) {
      // Format 1 would make the library's check abort the process (its multi-method decoder).
      if (formatVersion != 2) return fail(error, "LZMA entries are checked in format 2 only");
      // One call repairs every LZMA entry, so the loop must stop here; a second pass would shift
      // the same blocks again.
      if (!fixLzmaEntries(path, entries, error)) return false;
      break;
    }
  return !patch || bundle::patchArchiveSignatures(path, bundle::kStandardSignatures, bundle::kBundleSignatures, error);
}

void prependJunk(const std::string& path, size_t junk) {
  std::string bytes = readFile(path);
  writeFile(path, std::string(junk, 'J') + bytes);
}

void prependUserData(const std::string& path, size_t userDataSize) {
  const std::string archive = readFile(path);
  // Rounds the record up to a multiple of 512: 100 user bytes give 512, and 500 give 1024. The
  // record's 16 bytes and the user data therefore always fit before the archive.
  const uint32_t headerOffset = static_cast<uint32_t>((16 + userDataSize + 0x1FF) & ~size_t(0x1FF));
  std::string record(headerOffset, '\0');
  const uint32_t words[4] = {bundle::kBundleSignatures.userData, static_cast<uint32_t>(userDataSize), headerOffset, 16};
  for (int i = 0; i < 4; ++i)
    for (int b = 0; b < 4; ++b) record[i * 4 + b] = static_cast<char>(words[i] >> (8 * b));
  for (size_t i = 16; i < 16 + userDataSize; ++i) record[i] = 'U';
  writeFile(path, record + archive);
}

}  // namespace zortest
