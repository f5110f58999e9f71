// The second (and last) place that includes the archive library's header: archive writing.
#include "ResourcesManager/Bundle/BundlePack.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include <StormLib.h>

#include "ResourcesManager/Bundle/BundleCrypt.h"

namespace bundle {
namespace {

namespace fs = std::filesystem;

bool fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

// Must be called straight after the failing library call, before another one replaces the error
// code.
std::string lastError(const char* what) { return std::string(what) + " failed (error " + std::to_string(GetLastError()) + ")"; }

bool writeWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a full disk may show only now; that is why the stream is tested
  // after it.
  out.close();
  if (!out) return fail(error, "cannot write " + path);
  return true;
}

// Lowest byte first: 0x11223344 is stored as 44 33 22 11. There is no range check, so at + 4 must
// not exceed b.size().
void storeLe32(std::vector<uint8_t>& b, uint64_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

// Closes an archive left open by an early return, such as a failed add in packArchive. An error
// here is not reported; call close() to learn of one.
ArchiveWriter::~ArchiveWriter() {
  if (m_handle) SFileCloseArchive(m_handle);
}

bool ArchiveWriter::create(const std::string& path, const ArchiveWriteOptions& options, std::string* error) {
  if (m_handle) return fail(error, "archive already open");
  if (options.formatVersion < 1 || options.formatVersion > 4) return fail(error, "format version must be 1 to 4");
  std::error_code ec;
  // An old file is removed so that the archive starts empty. The result is ignored, since having
  // nothing to remove is normal.
  fs::remove(path, ec);
  SFILE_CREATE_MPQ info;
  std::memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  // The options count formats from 1 and the library from 0, so format 4 is passed as 3.
  info.dwMpqVersion = options.formatVersion - 1;
  info.dwFileFlags1 = options.listfile ? MPQ_FILE_DEFAULT_INTERNAL : 0;
  info.dwAttrFlags = 0;  // no (attributes): its file times would make archives differ run to run
  // A shift of 3 gives sectors of 512 * 8 = 4096 bytes.
  info.dwSectorSize = 512u << options.sectorShift;
  info.dwMaxFileCount = std::max(4u, options.maxFileCount);
  HANDLE handle = nullptr;
  if (!SFileCreateArchive2(path.c_str(), &info, &handle)) return fail(error, lastError("creating the archive"));
  m_handle = handle;
  return true;
}

bool ArchiveWriter::add(const std::string& name, const std::vector<uint8_t>& bytes, uint32_t flags, uint8_t compression,
                        uint16_t locale, std::string* error) {
  if (!m_handle) return fail(error, "archive not open");
  HANDLE file = nullptr;
  if (!SFileCreateFile(m_handle, name.c_str(), 0, static_cast<DWORD>(bytes.size()), locale,
                       flags | MPQ_FILE_REPLACEEXISTING, &file))
    return fail(error, lastError(("adding " + name).c_str()));
  bool ok = true;
  // An empty file has no data to write but is still finished below, so it exists in the archive
  // with length 0.
  if (!bytes.empty())
    ok = SFileWriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), compression);
  // Called even after a failed write, because it also releases the file handle.
  if (!SFileFinishFile(file)) ok = false;
  if (!ok) return fail(error, lastError(("writing " + name).c_str()));
  return true;
}

bool ArchiveWriter::remove(const std::string& name, std::string* error) {
  if (!m_handle) return fail(error, "archive not open");
  if (!SFileRemoveFile(m_handle, name.c_str(), 0)) return fail(error, lastError(("removing " + name).c_str()));
  return true;
}

bool ArchiveWriter::close(std::string* error) {
  if (!m_handle) return fail(error, "archive not open");
  HANDLE handle = m_handle;
  // Cleared before closing, so the destructor does not close the same handle again if this close
  // fails.
  m_handle = nullptr;
  if (!SFileCloseArchive(handle)) return fail(error, lastError("closing the archive"));
  return true;
}

// Opens the archive with its present signatures only to learn where the headers lie, then changes
// the bytes in memory and writes the whole file back.
bool patchArchiveSignatures(const std::string& path, ArchiveSignatures from, ArchiveSignatures to, std::string* error) {
  std::unique_ptr<MpqArchive> archive = MpqArchive::openPath(path, error, from);
  if (!archive) return false;
  const uint64_t header = archive->headerOffset();
  const bool userData = archive->hasUserData();
  const uint64_t userDataAt = archive->userDataOffset();
  const unsigned version = archive->formatVersion();
  // The values needed are copied out above, so the archive can be released before its file is read
  // and overwritten.
  archive.reset();

  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) return fail(error, "cannot read " + path);
  storeLe32(bytes, header, to.header);
  if (userData) storeLe32(bytes, userDataAt, to.userData);
  // This header carries an MD5 of its first 0xC0 bytes, signature included, in the 16 bytes after
  // them. It must be recomputed after the signature has changed, and it ends at 0xD0, the size
  // tested here.
  if (version == 3) {
    if (bytes.size() < header + 0xD0) return fail(error, "truncated header");
    unsigned int length = 0;
    if (!EVP_Digest(&bytes[header], 0xC0, &bytes[header + 0xC0], &length, EVP_md5(), nullptr) || length != 16)
      return fail(error, "MD5 failed");
  }
  return writeWhole(path, bytes, error);
}

uint8_t schemeOfPath(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  // A dot before the last separator belongs to a folder and not to an extension: "v1.2/icon@c" is
  // taken to its full length and gives 3.
  const size_t end = (dot == std::string::npos || (slash != std::string::npos && dot < slash)) ? path.size() : dot;
  if (end < 2 || path[end - 2] != '@') return 0;
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(path[end - 1])));
  if (letter < 'a' || letter > 'e') return 0;
  return static_cast<uint8_t>(letter - 'a' + 1);
}

bool readFolder(const std::string& folder, std::vector<PackEntry>* entries, std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return fail(error, "not a folder: " + folder);
  entries->clear();
  for (fs::recursive_directory_iterator it(folder, ec), end; it != end && !ec; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    PackEntry entry;
    // Paths are relative to the folder and use '/' on each platform, so the keys made from them do
    // not depend on where the folder lies.
    entry.path = fs::relative(it->path(), folder, ec).generic_string();
    std::ifstream in(it->path(), std::ios::binary);
    entry.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) return fail(error, "cannot read " + it->path().string());
    entries->push_back(std::move(entry));
  }
  if (ec) return fail(error, "cannot list " + folder + ": " + ec.message());
  // Folder listing has no fixed order; sorting makes the same files give the same order of
  // records.
  std::sort(entries->begin(), entries->end(), [](const PackEntry& a, const PackEntry& b) { return a.path < b.path; });
  return true;
}

// The record's version is the checksum of the unpacked content, so it changes with the content
// even when the size does not. The size comes from the caller: packArchive passes the content
// length, packUpdate the length of the finished ".res" file.
FileIndex indexRecordOf(const PackEntry& entry, uint64_t size) {
  const uint32_t crc = static_cast<uint32_t>(
      crc32(0, entry.bytes.data(), static_cast<uInt>(entry.bytes.size())));
  return makeFileIndex(resourceKey(entry.path.c_str()), schemeOfPath(entry.path), size, crc);
}

bool packArchive(const std::vector<PackEntry>& entries, const std::string& archivePath, const PackOptions& options,
                 std::string* error) {
  ArchiveWriteOptions archiveOptions = options.archive;
  // Leaves room beyond the entries for the index and other additions: 100 entries ask for at least
  // 208. A larger limit from the caller is kept.
  archiveOptions.maxFileCount = std::max<unsigned>(archiveOptions.maxFileCount, unsigned(entries.size()) * 2 + 8);
  ArchiveWriter writer;
  if (!writer.create(archivePath, archiveOptions, error)) return false;
  std::vector<FileIndex> records;
  for (const PackEntry& entry : entries) {
    std::string name = entry.path;
    // Archive names use backslashes. The record is still made from entry.path, as resourceKey
    // folds the separators to the same key.
    std::replace(name.begin(), name.end(), '/', '\\');
    if (!writer.add(name, entry.bytes, kFileCompress, 0x02, 0, error)) return false;
    records.push_back(indexRecordOf(entry, entry.bytes.size()));
  }
  // Added last because it needs the record of each entry; it has no record of its own.
  if (!writer.add(kBundleIndexName, encodeBundleIndex(options.indexVersion, records), kFileCompress, 0x02, 0, error))
    return false;
  if (!writer.close(error)) return false;
  // The library writes the standard signatures, so they are exchanged only once the archive is
  // closed and complete on disk.
  return patchArchiveSignatures(archivePath, kStandardSignatures, kBundleSignatures, error);
}

bool packUpdate(const std::vector<PackEntry>& entries, const std::string& outDir, const PackOptions& options,
                std::string* error) {
  std::error_code ec;
  fs::create_directories(fs::path(outDir) / "Update", ec);
  if (ec) return fail(error, "cannot create " + outDir + "/Update: " + ec.message());
  std::vector<FileIndex> records;
  for (const PackEntry& entry : entries) {
    const std::vector<uint8_t> res = encodeResFile(entry.bytes.data(), entry.bytes.size(), options.resSectorSize);
    const FileIndex record = indexRecordOf(entry, res.size());
    // The file name is the key in decimal, so a reader can build it from the index record alone:
    // key 255 is "255.res".
    const std::string name = outDir + "/Update/" + std::to_string(record.key) + ".res";
    if (!writeWhole(name, res, error)) return false;
    records.push_back(record);
  }
  // Written after the resource files, so a run that fails on one of them does not write an index
  // naming files that are not there.
  return writeWhole(outDir + "/RES.idx", encodeBundleIndex(options.indexVersion, records), error);
}

}  // namespace bundle
