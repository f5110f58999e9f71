// Writing resource archives and update-server files (the pack tool and the tests use it; the
// client itself never writes an archive). Archives are written by the archive library with
// the format's own signatures and then patched to ours.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ResourcesManager/Bundle/BundleFormats.h"
#include "ResourcesManager/Bundle/MpqArchive.h"

namespace bundle {

struct ArchiveWriteOptions {
  unsigned formatVersion = 2;  // 1 to 4
  unsigned sectorShift = 3;    // sectors of 512 << shift bytes
  unsigned maxFileCount = 64;  // sizes the hash table
  bool listfile = true;
};

class ArchiveWriter {
public:
  ArchiveWriter() {}
  ~ArchiveWriter();
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  // Replaces any file at path.
  bool create(const std::string& path, const ArchiveWriteOptions& options, std::string* error = nullptr);
  // flags: kFileCompress, kFileImplode, kFileEncrypted, kFileFixKey, kFileSingleUnit, kFileSectorCrc;
  // compression: the method mask for kFileCompress.
  bool add(const std::string& name, const std::vector<uint8_t>& bytes, uint32_t flags = kFileCompress,
           uint8_t compression = 0x02, uint16_t locale = 0, std::string* error = nullptr);
  bool remove(const std::string& name, std::string* error = nullptr);
  bool close(std::string* error = nullptr);

private:
  void* m_handle = nullptr;
};

// Rewrites the signature words of the header (and of a user-data record before it) from one
// set to the other; a format-4 header's MD5 is recomputed.
bool patchArchiveSignatures(const std::string& path, ArchiveSignatures from, ArchiveSignatures to,
                            std::string* error = nullptr);

struct PackOptions {
  uint32_t indexVersion = 1;
  ArchiveWriteOptions archive;
  uint32_t resSectorSize = 0x10000;
};

// The scheme byte of a resource path: a variant suffix "@a" to "@e" just before the last '.'
// (or at the end) gives 1 to 5; anything else 0 (every scheme).
uint8_t schemeOfPath(const std::string& path);

// One packed resource: its path below the folder ('/' separators) and its bytes.
struct PackEntry {
  std::string path;
  std::vector<uint8_t> bytes;
};
bool readFolder(const std::string& folder, std::vector<PackEntry>* entries, std::string* error = nullptr);

// The record of an entry: key of its path, scheme from its suffix, the given size, and the
// CRC-32 of its bytes as version (so unchanged content keeps its version).
FileIndex indexRecordOf(const PackEntry& entry, uint64_t size);

// An archive with every entry (names with '\\') plus "gp_listinfo", signatures patched.
bool packArchive(const std::vector<PackEntry>& entries, const std::string& archivePath, const PackOptions& options,
                 std::string* error = nullptr);
// "RES.idx" and "Update/<key>.res" for every entry below outDir.
bool packUpdate(const std::vector<PackEntry>& entries, const std::string& outDir, const PackOptions& options,
                std::string* error = nullptr);

}  // namespace bundle
