// Our reader of the resource archive: the public MPQ format (header versions 1 to 4 with the
// classic hash and block tables) with signatures of our own. Every count, offset and length
// in the archive is checked against the file before it is used; a bad archive or entry is
// refused with a reason, never read past.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bundle {

// Random-access, read-only bytes. Reads may come from several threads at once.
class ByteSource {
public:
  virtual ~ByteSource() {}
  virtual uint64_t size() const = 0;
  // Exactly n bytes at offset, or false.
  virtual bool readAt(uint64_t offset, void* buffer, size_t n) const = 0;

  static std::unique_ptr<ByteSource> openFile(const std::string& path, std::string* error = nullptr);
  static std::unique_ptr<ByteSource> fromBytes(std::vector<uint8_t> bytes);
};

struct ArchiveSignatures {
  uint32_t header;
  uint32_t userData;
};
// The resource archive's words (bytes 1A 51 50 52 and 1B 51 50 52).
constexpr ArchiveSignatures kBundleSignatures{0x5250511A, 0x5250511B};
// The MPQ format's own ("MPQ" then 0x1A / 0x1B); accepted only where a caller asks for them.
constexpr ArchiveSignatures kStandardSignatures{0x1A51504D, 0x1B51504D};

// Block flags of the format.
enum : uint32_t {
  kFileImplode = 0x00000100,
  kFileCompress = 0x00000200,
  kFileEncrypted = 0x00010000,
  kFileFixKey = 0x00020000,
  kFilePatchFile = 0x00100000,
  kFileSingleUnit = 0x01000000,
  kFileDeleteMarker = 0x02000000,
  kFileSectorCrc = 0x04000000,
  kFileExists = 0x80000000,
};

class MpqArchive;

// One open entry: a sequential reader with a read position, like a file. Not shared between
// threads; several may read the same archive at once.
class MpqFile {
public:
  ~MpqFile();
  uint32_t size() const { return m_size; }
  uint32_t position() const { return m_position; }
  // Positions past the end are clamped to the end.
  void setPosition(uint32_t position);
  // Copies up to `count` bytes from the position and advances it by the bytes copied: fewer
  // at the end, and only the bytes before a sector that cannot be decoded.
  uint32_t read(void* buffer, uint32_t count);
  // Why the last read stopped short of the end, or empty.
  const std::string& error() const { return m_error; }

private:
  friend class MpqArchive;
  MpqFile() {}
  bool loadSectorTable();
  bool loadSector(uint32_t index);
  uint32_t sectorLength(uint32_t index) const;
  // Decodes sector `index` from its stored bytes (deciphered in place) into dst.
  bool decodeSector(uint32_t index, uint8_t* stored, uint8_t* dst);
  // Whole sectors first..first+count-1 straight into the caller's buffer, one read for all.
  bool readWholeSectors(uint32_t first, uint32_t count, uint8_t* out);
  bool loadSingleUnit();
  // The whole content of a single-unit entry into dst (m_size bytes).
  bool decodeSingleUnit(uint8_t* dst);

  const MpqArchive* m_archive = nullptr;
  uint64_t m_dataOffset = 0;  // absolute offset of the entry's stored bytes
  uint32_t m_storedSize = 0;
  uint32_t m_size = 0;
  uint32_t m_flags = 0;
  uint32_t m_key = 0;
  uint32_t m_sectorSize = 0;
  uint32_t m_sectorCount = 0;
  uint32_t m_position = 0;
  std::vector<uint32_t> m_sectorOffsets;  // sectorCount + 1 entries, relative to the data
  bool m_tableLoaded = false;
  // One decoded sector (or the whole single-unit content).
  std::vector<uint8_t> m_cache;
  uint32_t m_cachedSector = UINT32_MAX;
  std::vector<uint8_t> m_scratch;
  std::string m_error;
};

class MpqArchive {
public:
  static std::unique_ptr<MpqArchive> open(std::unique_ptr<ByteSource> source, std::string* error = nullptr,
                                          ArchiveSignatures signatures = kBundleSignatures);
  static std::unique_ptr<MpqArchive> openPath(const std::string& path, std::string* error = nullptr,
                                              ArchiveSignatures signatures = kBundleSignatures);
  ~MpqArchive();

  // The entry under the name ('/' and '\\' both taken as the separator; letter case ignored),
  // in the given locale, else the neutral one, else any. Null when absent or unreadable
  // (*error then says why, empty for absent).
  std::unique_ptr<MpqFile> openEntry(const char* name, uint16_t locale = 0, std::string* error = nullptr) const;
  bool hasEntry(const char* name) const;
  // The whole content of an entry; false when absent, empty or unreadable.
  bool readWhole(const char* name, std::vector<uint8_t>* out) const;

  uint16_t formatVersion() const { return m_formatVersion; }  // 0 for the first version
  uint64_t headerOffset() const { return m_headerOffset; }
  bool hasUserData() const { return m_hasUserData; }
  uint64_t userDataOffset() const { return m_userDataOffset; }
  uint32_t sectorSize() const { return m_sectorSize; }

private:
  friend class MpqFile;
  struct HashEntry {
    uint32_t nameA, nameB;
    uint16_t locale, platform;
    uint32_t blockIndex;
  };
  struct BlockEntry {
    uint64_t offset;  // relative to the header
    uint32_t storedSize, size, flags;
  };
  MpqArchive() {}
  bool parse(ArchiveSignatures signatures, std::string* error);
  bool loadTable(uint64_t position, uint64_t storedBytes, uint32_t count, const char* keyName,
                 std::vector<uint32_t>* words, std::string* error);
  const HashEntry* findHash(const char* name, bool foldSlash, uint16_t locale) const;

  std::unique_ptr<ByteSource> m_source;
  uint64_t m_headerOffset = 0;
  uint64_t m_userDataOffset = 0;
  bool m_hasUserData = false;
  uint16_t m_formatVersion = 0;
  uint32_t m_sectorSize = 0;
  std::vector<HashEntry> m_hashTable;
  std::vector<BlockEntry> m_blockTable;
};

}  // namespace bundle
