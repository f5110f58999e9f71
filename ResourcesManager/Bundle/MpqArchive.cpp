/*
 * Opens an archive over a ByteSource (a file or a block of memory) and reads its entries. open()
 * searches for the header, then loads and deciphers the hash and block tables; openEntry() looks a
 * name up in them, checks the block's extent and sets up an MpqFile. Its read() fetches sectors or
 * the single unit on demand, deciphers and expands them, and keeps the last partly read one in
 * m_cache. An MpqFile points back to its archive without owning it, so the archive must outlive
 * it. Position, cache and scratch buffer belong to each MpqFile, so one object serves one reader
 * at a time.
 */
#include "ResourcesManager/Bundle/MpqArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "ResourcesManager/Bundle/BlockCodec.h"
#include "ResourcesManager/Bundle/BundleCrypt.h"
#include "ResourcesManager/Bundle/BundleFormats.h"

namespace bundle {
namespace {

// A free slot ends a search of the hash table, while a deleted one is stepped over: names stored
// further along the same chain would otherwise be lost.
constexpr uint32_t kFreeEntry = 0xFFFFFFFF;
constexpr uint32_t kDeletedEntry = 0xFFFFFFFE;
// The size of the longest header, that of format version 4, so one read at each candidate offset
// is enough for all versions.
constexpr size_t kHeaderScanBytes = 0xD0;
constexpr uint64_t kScanStep = 0x200;
// Larger sectors are not written by any tool we know and would make every read allocate a lot.
constexpr unsigned kMaxSectorShift = 16;

bool fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

// Built up byte by byte, so the pointer needs no alignment and the host's byte order does not
// matter.
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
uint64_t le64(const uint8_t* p) { return uint64_t(le32(p)) | (uint64_t(le32(p + 4)) << 32); }

// True when [offset, offset + length) lies inside a source of `size` bytes.
bool inside(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

// Takes over the descriptor and closes it at the end. Reads name their own offset, so there is no
// file position to share between entries.
class FileSource : public ByteSource {
public:
  FileSource(int fd, uint64_t size) : m_fd(fd), m_size(size) {}
  ~FileSource() override { ::close(m_fd); }
  uint64_t size() const override { return m_size; }
  bool readAt(uint64_t offset, void* buffer, size_t n) const override {
    // inside() subtracts instead of adding, so a length near 2^64 cannot wrap round and pass. It
    // also proves n bytes exist before the loop starts.
    if (!inside(offset, n, m_size)) return false;
    char* out = static_cast<char*>(buffer);
    // pread may deliver less than asked, so the loop goes on from where it stopped. An interrupted
    // call is repeated; 0 bytes means that the file has become shorter since it was opened.
    while (n > 0) {
      const ssize_t got = ::pread(m_fd, out, n, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      out += got;
      n -= static_cast<size_t>(got);
      offset += static_cast<uint64_t>(got);
    }
    return true;
  }

private:
  int m_fd;
  uint64_t m_size;
};

class MemorySource : public ByteSource {
public:
  explicit MemorySource(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
  uint64_t size() const override { return m_bytes.size(); }
  bool readAt(uint64_t offset, void* buffer, size_t n) const override {
    if (!inside(offset, n, m_bytes.size())) return false;
    // memcpy is skipped for 0 bytes, because an empty vector may have a null data pointer.
    if (n) std::memcpy(buffer, m_bytes.data() + offset, n);
    return true;
  }

private:
  std::vector<uint8_t> m_bytes;
};

// Compares the tags at 0, 8 and 12; bytes 4 to 7 hold the RIFF size and may be anything.
bool isAvi(const uint8_t* p, size_t n) {
  return n >= 16 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "AVI ", 4) == 0 &&
         std::memcmp(p + 12, "LIST", 4) == 0;
}

// The file-key name is the part after the last separator.
const char* plainName(const char* name) {
  // Both separators count: "ui\\map/a.png" gives "a.png", and a name without one is returned
  // whole.
  const char* plain = name;
  for (const char* p = name; *p; ++p)
    if (*p == '\\' || *p == '/') plain = p + 1;
  return plain;
}

// Sizes come from the archive and can be large; a failed allocation becomes an ordinary read error
// instead of an exception.
template <class T>
bool tryResize(std::vector<T>& v, size_t n) {
  try {
    v.resize(n);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

std::unique_ptr<ByteSource> ByteSource::openFile(const std::string& path, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    fail(error, "cannot open " + path + ": " + std::strerror(errno));
    return nullptr;
  }
  struct stat st;
  // Opening a directory for reading can succeed, so the type is checked before st_size is used as
  // the length.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail(error, "not a regular file: " + path);
    return nullptr;
  }
  return std::unique_ptr<ByteSource>(new FileSource(fd, static_cast<uint64_t>(st.st_size)));
}

std::unique_ptr<ByteSource> ByteSource::fromBytes(std::vector<uint8_t> bytes) {
  return std::unique_ptr<ByteSource>(new MemorySource(std::move(bytes)));
}

MpqArchive::~MpqArchive() {}

std::unique_ptr<MpqArchive> MpqArchive::openPath(const std::string& path, std::string* error,
                                                 ArchiveSignatures signatures) {
  std::unique_ptr<ByteSource> source = ByteSource::openFile(path, error);
  if (!source) return nullptr;
  return open(std::move(source), error, signatures);
}

// Takes over the source. When parsing fails, the half-built archive and the source go with it, so
// a caller never sees partly loaded tables.
std::unique_ptr<MpqArchive> MpqArchive::open(std::unique_ptr<ByteSource> source, std::string* error,
                                             ArchiveSignatures signatures) {
  if (!source) {
    fail(error, "no archive source");
    return nullptr;
  }
  std::unique_ptr<MpqArchive> archive(new MpqArchive);
  archive->m_source = std::move(source);
  if (!archive->parse(signatures, error)) return nullptr;
  return archive;
}

bool MpqArchive::parse(ArchiveSignatures signatures, std::string* error) {
  BundleCrypt::Initialize();
  const uint64_t fileSize = m_source->size();
  uint8_t head[kHeaderScanBytes];
  size_t headLength = 0;
  uint64_t offset = 0;
  // Looks for the header at offset 0 and then every 512 bytes, so an archive may follow other
  // data. Each round moves forward or uses up the single user-data jump, so the loop ends at the
  // file's end at the latest.
  for (;;) {
    if (offset >= fileSize) return fail(error, "not a resource archive (no header found)");
    headLength = static_cast<size_t>(std::min<uint64_t>(kHeaderScanBytes, fileSize - offset));
    if (!m_source->readAt(offset, head, headLength)) return fail(error, "cannot read the archive");
    if (offset == 0 && isAvi(head, headLength)) return fail(error, "an AVI file is not an archive");
    if (headLength >= 16) {
      const uint32_t word = le32(head);
      // Accepted once only. A second record, or one whose header offset is 0 and leads back to
      // itself, is treated as ordinary data and the scan moves on.
      if (word == signatures.userData && !m_hasUserData) {
        m_hasUserData = true;
        m_userDataOffset = offset;
        offset += le32(head + 8);  // the record's header offset
        continue;
      }
      if (word == signatures.header) break;
    }
    offset += kScanStep;
  }
  // Positions in the header and the block table count from here, not from the start of the file.
  m_headerOffset = offset;

  // The scan accepts a header of 16 bytes or more; the fields read below need at least 32.
  if (headLength < 0x20) return fail(error, "truncated archive header");
  // Stored from 0, so the values 0 to 3 stand for format versions 1 to 4 and index kHeaderSizes
  // directly.
  m_formatVersion = le16(head + 0x0C);
  static const size_t kHeaderSizes[] = {0x20, 0x2C, 0x44, 0xD0};
  if (m_formatVersion > 3) return fail(error, "unknown archive format version " + std::to_string(m_formatVersion));
  if (headLength < kHeaderSizes[m_formatVersion]) return fail(error, "truncated archive header");
  const unsigned shift = le16(head + 0x0E);
  // Checked before the shift below. A value of 3 gives 512 << 3 = 4096 bytes, and the limit of 16
  // gives 32 MiB.
  if (shift > kMaxSectorShift) return fail(error, "sector size out of range");
  m_sectorSize = 512u << shift;

  uint64_t hashPos = le32(head + 0x10), blockPos = le32(head + 0x14), hiBlockPos = 0;
  const uint32_t hashCount = le32(head + 0x18), blockCount = le32(head + 0x1C);
  uint64_t hashBytes = uint64_t(hashCount) * 16, blockBytes = uint64_t(blockCount) * 16;
  // From the second version on, the positions have 16 more bits on top. A low word of 0x1000 with
  // a high part of 1 gives 0x100001000.
  if (m_formatVersion >= 1) {
    hiBlockPos = le64(head + 0x20);
    hashPos |= uint64_t(le16(head + 0x28)) << 32;
    blockPos |= uint64_t(le16(head + 0x2A)) << 32;
  }
  if (m_formatVersion >= 2 && hashCount == 0 && blockCount == 0 && (le64(head + 0x34) || le64(head + 0x3C)))
    return fail(error, "archives with only HET/BET tables are not supported");
  // The last version can store the tables compressed and gives their stored sizes; 0 keeps the
  // plain size of 16 bytes per entry.
  if (m_formatVersion >= 3) {
    if (le64(head + 0x44)) hashBytes = le64(head + 0x44);
    if (le64(head + 0x4C)) blockBytes = le64(head + 0x4C);
  }
  // Besides making lookup impossible, a count of 0 would be a division by zero in findHash.
  if (hashCount == 0) return fail(error, "archive without a hash table");

  std::vector<uint32_t> words;
  if (!loadTable(hashPos, hashBytes, hashCount, "(hash table)", &words, error)) return false;
  m_hashTable.resize(hashCount);
  for (uint32_t i = 0; i < hashCount; ++i) {
    // Four words per entry; the third holds two 16-bit values.
    const uint32_t* w = &words[size_t(i) * 4];
    m_hashTable[i] = HashEntry{w[0], w[1], uint16_t(w[2] & 0xFFFF), uint16_t(w[2] >> 16), w[3]};
  }
  if (!loadTable(blockPos, blockBytes, blockCount, "(block table)", &words, error)) return false;
  m_blockTable.resize(blockCount);
  for (uint32_t i = 0; i < blockCount; ++i) {
    const uint32_t* w = &words[size_t(i) * 4];
    m_blockTable[i] = BlockEntry{w[0], w[1], w[2], w[3]};
  }
  // An optional table of 16-bit values, one per block, which extends the block offsets beyond 4
  // GiB.
  if (hiBlockPos && blockCount) {
    const uint64_t bytes = uint64_t(blockCount) * 2;
    // Two steps on purpose: the first shows that the sum in the second stays within the file size
    // and cannot overflow.
    if (!inside(m_headerOffset, hiBlockPos, fileSize) || !inside(m_headerOffset + hiBlockPos, bytes, fileSize))
      return fail(error, "hi-block table outside the archive");
    std::vector<uint8_t> hi(bytes);
    if (!m_source->readAt(m_headerOffset + hiBlockPos, hi.data(), hi.size())) return fail(error, "cannot read the archive");
    for (uint32_t i = 0; i < blockCount; ++i) m_blockTable[i].offset |= uint64_t(le16(&hi[size_t(i) * 2])) << 32;
  }
  return true;
}

// Reads a table of count entries, 16 bytes each, into host-order words after deciphering and, if
// needed, expanding it. An empty table succeeds and leaves words empty, as for an archive without
// files.
bool MpqArchive::loadTable(uint64_t position, uint64_t storedBytes, uint32_t count, const char* keyName,
                           std::vector<uint32_t>* words, std::string* error) {
  const uint64_t fileSize = m_source->size();
  const uint64_t plainBytes = uint64_t(count) * 16;
  words->clear();
  if (count == 0) return true;
  // The count comes from the header: checked against the stored bytes before anything is sized by it.
  if (storedBytes > plainBytes || storedBytes == 0 || plainBytes > storedBytes * kMaxExpansion)
    return fail(error, std::string(keyName) + " has a bad size");
  // Position first, then extent, so the added offsets cannot wrap. Only after this are the buffers
  // allocated.
  if (!inside(m_headerOffset, position, fileSize) || !inside(m_headerOffset + position, storedBytes, fileSize))
    return fail(error, std::string(keyName) + " lies outside the archive");
  words->assign(size_t(count) * 4, 0);
  std::vector<uint8_t> stored(storedBytes);
  if (!m_source->readAt(m_headerOffset + position, stored.data(), stored.size())) return fail(error, "cannot read the archive");
  // The key is the hash of the table's fixed name, "(hash table)" or "(block table)". Deciphering
  // comes before expansion because the table was enciphered in its stored form.
  BundleCrypt::DecryptBlock(stored.data(), static_cast<unsigned>(stored.size()),
                            BundleCrypt::HashString(keyName, BundleCrypt::HashFileKey));
  std::string why;
  if (!decodeBlock(stored.data(), stored.size(), reinterpret_cast<uint8_t*>(words->data()), plainBytes,
                   BlockForm::Single, &why))
    return fail(error, std::string(keyName) + ": " + why);
  return true;
}

// Finds a name by open addressing: one hash gives the starting slot, two more identify the name,
// as the name itself is not in the table. The exact locale wins, then the neutral one (0), then
// the first match in any language.
const MpqArchive::HashEntry* MpqArchive::findHash(const char* name, bool foldSlash, uint16_t locale) const {
  auto hash = [&](unsigned type) {
    return foldSlash ? BundleCrypt::HashString(name, type) : BundleCrypt::HashStringKeepSlash(name, type);
  };
  const size_t count = m_hashTable.size();
  const size_t start = hash(BundleCrypt::HashTableIndex) % count;
  const uint32_t nameA = hash(BundleCrypt::HashNameA), nameB = hash(BundleCrypt::HashNameB);
  const HashEntry* neutral = nullptr;
  const HashEntry* any = nullptr;
  // Bounded by the table size, so a full table without a free slot still ends. With 16 slots and a
  // start of 14 the order is 14, 15, 0, 1 and so on.
  for (size_t i = 0; i < count; ++i) {
    const HashEntry& e = m_hashTable[(start + i) % count];
    if (e.blockIndex == kFreeEntry) break;
    if (e.blockIndex == kDeletedEntry || e.nameA != nameA || e.nameB != nameB) continue;
    // An index beyond the block table, or a block without the exists flag, is passed over, so
    // callers can use blockIndex unchecked.
    if (e.blockIndex >= m_blockTable.size() || !(m_blockTable[e.blockIndex].flags & kFileExists)) continue;
    if (e.locale == locale) return &e;
    if (e.locale == 0 && !neutral) neutral = &e;
    if (!any) any = &e;
  }
  return neutral ? neutral : any;
}

// Goes through openEntry, so an entry that is listed but refused, such as a patch file, counts as
// absent.
bool MpqArchive::hasEntry(const char* name) const {
  std::string why;
  return openEntry(name, 0, &why) != nullptr;
}

// Fails for an empty entry as well as for a missing one. On a failed read, out may already be
// resized and partly filled, so its content counts only when the result is true.
bool MpqArchive::readWhole(const char* name, std::vector<uint8_t>* out) const {
  std::unique_ptr<MpqFile> file = openEntry(name);
  if (!file || file->size() == 0) return false;
  if (!tryResize(*out, file->size())) return false;
  return file->read(out->data(), file->size()) == file->size();
}

std::unique_ptr<MpqFile> MpqArchive::openEntry(const char* name, uint16_t locale, std::string* error) const {
  // Cleared first, so null with an empty error means no usable entry by that name, while null with
  // a text means it was found but refused.
  if (error) error->clear();
  if (!name || !*name) return nullptr;
  // Writers hash either with '\\' or with '/' kept; the folded form covers '\\'.
  std::string slashed(name);
  for (char& c : slashed)
    if (c == '\\') c = '/';
  const HashEntry* entry = findHash(name, true, locale);
  // The second attempt is for names hashed with '/' kept. "ui\\a.png" is first looked up in folded
  // form and then as "ui/a.png"; without a separator both hashes would be alike, so it is skipped.
  if (!entry && slashed.find('/') != std::string::npos) entry = findHash(slashed.c_str(), false, locale);
  if (!entry) return nullptr;

  const BlockEntry& block = m_blockTable[entry->blockIndex];
  const uint64_t fileSize = m_source->size();
  auto refuse = [&](const char* why) -> std::unique_ptr<MpqFile> {
    fail(error, std::string(name) + ": " + why);
    return nullptr;
  };
  if (block.flags & (kFileDeleteMarker)) return nullptr;
  if (block.flags & kFilePatchFile) return refuse("patch files are not supported");
  // The start is checked before it is added to the header offset, so neither test can overflow.
  if (!inside(m_headerOffset, block.offset, fileSize) || !inside(m_headerOffset + block.offset, block.storedSize, fileSize))
    return refuse("entry lies outside the archive");
  const bool compressed = (block.flags & (kFileCompress | kFileImplode)) != 0;
  // Without compression the content is copied one to one, so the entry must hold at least that
  // many bytes.
  if (!compressed && block.storedSize < block.size) return refuse("stored size smaller than the file");
  // The size sizes the caller's buffer before any byte is decoded: beyond zlib's limit, or with
  // no room for the sector table, it is taken as damage.
  if (compressed && block.size > 0x10000 && uint64_t(block.size) > uint64_t(block.storedSize) * kMaxExpansion)
    return refuse("implausible expansion");
  // The table has one offset per sector plus an end offset. A file of 10000 bytes in sectors of
  // 4096 has 3 sectors and needs 4 * 4 = 16 bytes before any data.
  if (compressed && block.size && !(block.flags & kFileSingleUnit) &&
      ((uint64_t(block.size) + m_sectorSize - 1) / m_sectorSize + 1) * 4 > block.storedSize)
    return refuse("sector table larger than the entry");

  std::unique_ptr<MpqFile> file(new MpqFile);
  file->m_archive = this;
  file->m_dataOffset = m_headerOffset + block.offset;
  file->m_storedSize = block.storedSize;
  file->m_size = block.size;
  file->m_flags = block.flags;
  file->m_sectorSize = m_sectorSize;
  // Rounded up, so a shorter last sector counts; the sum is done in 64 bits because a size near 4
  // GiB would overflow.
  file->m_sectorCount = uint32_t((uint64_t(block.size) + m_sectorSize - 1) / m_sectorSize);
  if (block.flags & kFileEncrypted) {
    // The key comes from the name without its folders, so an encrypted entry can be read only
    // under its right file name.
    uint32_t key = BundleCrypt::HashString(plainName(name), BundleCrypt::HashFileKey);
    // With this flag the key also depends on the low 32 bits of the block's offset and on its
    // size.
    if (block.flags & kFileFixKey) key = (key + uint32_t(block.offset)) ^ block.size;
    file->m_key = key;
  }
  return file;
}

MpqFile::~MpqFile() {}

// Clamped to the end, which keeps m_size - m_position in read() from going below zero.
void MpqFile::setPosition(uint32_t position) { m_position = position < m_size ? position : m_size; }

bool MpqFile::loadSingleUnit() {
  // A single unit is cached under sector number 0, set only after a successful decode, so a failed
  // attempt is tried again.
  if (m_cachedSector == 0) return true;
  if (!tryResize(m_cache, m_size)) return fail(&m_error, "out of memory");
  if (!decodeSingleUnit(m_cache.data())) return false;
  m_cachedSector = 0;
  return true;
}

// Decodes the whole content to dst, which must have room for m_size bytes. read() calls it with
// the caller's buffer, loadSingleUnit with the cache.
bool MpqFile::decodeSingleUnit(uint8_t* dst) {
  const ByteSource& src = *m_archive->m_source;
  if (!(m_flags & (kFileCompress | kFileImplode | kFileEncrypted))) {
    // Stored as is: straight into the destination.
    if (!src.readAt(m_dataOffset, dst, m_size)) return fail(&m_error, "cannot read the archive");
    return true;
  }
  if (!tryResize(m_scratch, m_storedSize)) return fail(&m_error, "out of memory");
  if (!src.readAt(m_dataOffset, m_scratch.data(), m_storedSize)) return fail(&m_error, "cannot read the archive");
  // Deciphered over all stored bytes, as written: the last word may reach past the content.
  if (m_flags & kFileEncrypted) BundleCrypt::DecryptBlock(m_scratch.data(), m_storedSize, m_key);
  if (!(m_flags & (kFileCompress | kFileImplode))) {
    // Copies m_size bytes out of m_storedSize; openEntry has made sure that the stored part is not
    // the smaller one.
    std::memcpy(dst, m_scratch.data(), m_size);
    return true;
  }
  // The block form depends on the archive's format version: the first version uses Multi, later
  // ones Single.
  if (m_flags & kFileCompress)
    return decodeBlock(m_scratch.data(), m_storedSize, dst, m_size,
                       m_archive->m_formatVersion >= 1 ? BlockForm::Single : BlockForm::Multi, &m_error);
  return explodeBlock(m_scratch.data(), m_storedSize, dst, m_size, &m_error);
}

// Fills m_sectorOffsets with m_sectorCount + 1 offsets from the start of the entry, so that sector
// i lies between entries i and i + 1. Loaded on first use and kept.
bool MpqFile::loadSectorTable() {
  if (m_tableLoaded) return true;
  m_sectorOffsets.clear();
  // Without compression there is no table in the archive, so one is computed: 10000 bytes in
  // sectors of 4096 give 0, 4096, 8192 and 10000.
  if (!(m_flags & (kFileCompress | kFileImplode))) {
    // Plain files: sectors follow each other unchanged.
    for (uint32_t i = 0; i <= m_sectorCount; ++i)
      m_sectorOffsets.push_back(uint32_t(std::min<uint64_t>(uint64_t(i) * m_sectorSize, m_size)));
    m_tableLoaded = true;
    return true;
  }
  const bool withCrc = (m_flags & kFileSectorCrc) != 0;
  const uint64_t entries = uint64_t(m_sectorCount) + 1 + (withCrc ? 1 : 0);
  if (entries * 4 > m_storedSize) return fail(&m_error, "sector table larger than the entry");
  std::vector<uint8_t> raw(entries * 4);
  if (!m_archive->m_source->readAt(m_dataOffset, raw.data(), raw.size())) return fail(&m_error, "cannot read the archive");
  // The table has its own key, one below that of sector 0.
  if (m_flags & kFileEncrypted) BundleCrypt::DecryptBlock(raw.data(), static_cast<unsigned>(raw.size()), m_key - 1);
  std::vector<uint32_t> offsets(entries);
  for (size_t i = 0; i < entries; ++i) offsets[i] = le32(&raw[i * 4]);
  // Some writers set the CRC flag without storing the CRC entry.
  const uint32_t tableBytes = offsets[0];
  // The first offset is where the data begins and thus equals the table's size, which exposes a
  // wrong key or damage. Three sectors with the CRC flag give 20 bytes, or 16 when the CRC entry
  // was left out.
  if (tableBytes != entries * 4 && !(withCrc && tableBytes == (entries - 1) * 4))
    return fail(&m_error, "bad sector table");
  // Offsets must not fall, or the length of a sector would wrap to a huge number. Together with
  // the check of the last one this keeps every sector inside the entry.
  for (uint32_t i = 0; i < m_sectorCount; ++i)
    if (offsets[i + 1] < offsets[i]) return fail(&m_error, "bad sector table");
  if (offsets[m_sectorCount] > m_storedSize) return fail(&m_error, "sector table points past the entry");
  // Drops the CRC entry, or the data word read in its place; the sector checksums are not used
  // here.
  offsets.resize(size_t(m_sectorCount) + 1);
  m_sectorOffsets = std::move(offsets);
  m_tableLoaded = true;
  return true;
}

// The expanded length: full size for all but the last sector. For 10000 bytes in sectors of 4096,
// index 2 gives 10000 - 8192 = 1808. The index must be below m_sectorCount.
uint32_t MpqFile::sectorLength(uint32_t index) const {
  return uint32_t(std::min<uint64_t>(m_sectorSize, uint64_t(m_size) - uint64_t(index) * m_sectorSize));
}

// Deciphers stored in place, so that buffer is spoiled for a second decode, and writes
// sectorLength(index) bytes to dst. The sector table must be loaded.
bool MpqFile::decodeSector(uint32_t index, uint8_t* stored, uint8_t* dst) {
  const uint32_t length = m_sectorOffsets[index + 1] - m_sectorOffsets[index];
  const uint32_t expected = sectorLength(index);
  // Each sector has its own key, the file key plus its index, which is what allows reading from
  // the middle of a file.
  if (m_flags & kFileEncrypted) BundleCrypt::DecryptBlock(stored, length, m_key + index);
  bool ok;
  if (m_flags & kFileCompress)
    ok = decodeBlock(stored, length, dst, expected,
                     m_archive->m_formatVersion >= 1 ? BlockForm::Single : BlockForm::Multi, &m_error);
  else if (m_flags & kFileImplode)
    ok = explodeBlock(stored, length, dst, expected, &m_error);
  else {
    ok = length >= expected;
    if (ok) std::memcpy(dst, stored, expected);
    else fail(&m_error, "short sector");
  }
  if (!ok) m_error = "sector " + std::to_string(index) + ": " + m_error;
  return ok;
}

bool MpqFile::loadSector(uint32_t index) {
  if (m_cachedSector == index) return true;
  // Marked as empty before the buffers change, so that a failure below cannot leave an old sector
  // number on overwritten data.
  m_cachedSector = UINT32_MAX;
  if (!loadSectorTable()) return false;
  const uint32_t begin = m_sectorOffsets[index], stored = m_sectorOffsets[index + 1] - begin;
  if (!tryResize(m_scratch, stored) || !tryResize(m_cache, sectorLength(index))) return fail(&m_error, "out of memory");
  if (!m_archive->m_source->readAt(m_dataOffset + begin, m_scratch.data(), stored))
    return fail(&m_error, "cannot read the archive");
  if (!decodeSector(index, m_scratch.data(), m_cache.data())) return false;
  m_cachedSector = index;
  return true;
}

// Reads count neighbouring sectors with a single source read and leaves the sector in m_cache
// alone. The caller must see to it that first + count does not exceed m_sectorCount and that out
// holds all of them.
bool MpqFile::readWholeSectors(uint32_t first, uint32_t count, uint8_t* out) {
  if (!loadSectorTable()) return false;
  const uint32_t begin = m_sectorOffsets[first], end = m_sectorOffsets[first + count];
  if (!(m_flags & (kFileCompress | kFileImplode))) {
    // Stored sectors are the content itself: one read into the caller's buffer, no copy.
    if (!m_archive->m_source->readAt(m_dataOffset + begin, out, end - begin))
      return fail(&m_error, "cannot read the archive");
    // Deciphered where it lies, sector by sector, because the key changes with each one.
    if (m_flags & kFileEncrypted)
      for (uint32_t i = first; i < first + count; ++i)
        BundleCrypt::DecryptBlock(out + (m_sectorOffsets[i] - begin), sectorLength(i), m_key + i);
    return true;
  }
  if (!tryResize(m_scratch, end - begin)) return fail(&m_error, "out of memory");
  if (!m_archive->m_source->readAt(m_dataOffset + begin, m_scratch.data(), end - begin))
    return fail(&m_error, "cannot read the archive");
  for (uint32_t i = first; i < first + count; ++i) {
    // The sectors lie packed in the scratch buffer at their stored offsets, while out advances by
    // their expanded lengths.
    if (!decodeSector(i, m_scratch.data() + (m_sectorOffsets[i] - begin), out)) return false;
    out += sectorLength(i);
  }
  return true;
}

// Returns the number of bytes delivered. Fewer than asked means the end of the content or, if
// m_error is set, a failure; the position then stands after the last good byte, and later bytes of
// the buffer are undefined.
uint32_t MpqFile::read(void* buffer, uint32_t count) {
  m_error.clear();
  uint8_t* out = static_cast<uint8_t*>(buffer);
  const uint32_t want = std::min<uint32_t>(count, m_size - m_position);
  uint32_t done = 0;
  const bool single = (m_flags & kFileSingleUnit) != 0;
  while (done < want) {
    uint32_t available;
    const uint8_t* from;
    if (single) {
      // The whole content asked for at once: decoded straight into the caller's buffer.
      if (m_cachedSector != 0 && m_position == 0 && want == m_size) {
        // The cache is left unfilled on this path, so a later read after moving back decodes the
        // unit again.
        if (!decodeSingleUnit(out)) break;
        done = m_position = m_size;
        break;
      }
      if (!loadSingleUnit()) break;
      from = m_cache.data() + m_position;
      available = m_size - m_position;
    } else {
      const uint32_t index = m_position / m_sectorSize;
      // Whole sectors go straight to the caller, read in runs (bounded, to keep the scratch small).
      if (m_position % m_sectorSize == 0 && want - done >= sectorLength(index)) {
        uint32_t run = 1;
        // Runs cover at most 1 MiB: 256 sectors of 4096 bytes. Sectors larger than that are read
        // one at a time.
        const uint32_t maxRun = std::max<uint32_t>(1, (1u << 20) / m_sectorSize);
        // Extends the run while the next sector still fits completely. Reading all of 10000 bytes
        // takes 3 sectors in one run, as 4096 * 2 + 1808 = 10000.
        while (run < maxRun && index + run < m_sectorCount &&
               uint64_t(want - done) >= uint64_t(m_sectorSize) * run + sectorLength(index + run))
          ++run;
        if (!readWholeSectors(index, run, out + done)) break;
        // Only the last sector of a run can be short, so the others count in full.
        const uint32_t n = m_sectorSize * (run - 1) + sectorLength(index + run - 1);
        done += n;
        m_position += n;
        continue;
      }
      // Here the request starts or ends inside a sector. It is decoded to the cache, so that many
      // small reads in a row expand it only once.
      if (!loadSector(index)) break;
      const uint32_t within = m_position - index * m_sectorSize;
      from = m_cache.data() + within;
      available = uint32_t(m_cache.size()) - within;
    }
    // Takes what is left of the cached data or of the request, whichever is less; the loop then
    // goes on with the next sector.
    const uint32_t n = std::min(available, want - done);
    std::memcpy(out + done, from, n);
    done += n;
    m_position += n;
  }
  return done;
}

}  // namespace bundle
