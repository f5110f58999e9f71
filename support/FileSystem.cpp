/*
 * Normalises paths, gathers facts about them, and copies, moves, replaces, lists and removes what
 * they name through POSIX calls. FileInfo gets its flags from two sources that treat links
 * differently: stat follows a link, while a directory listing marks it as a link and leaves the
 * size at 0. FileSystemIterator produces the listing entries, _DirFinder collects those of one
 * directory, and DirFinder and RemoveDirectory descend through them. File contents pass through
 * File, whose Close result has to be checked before a write counts as done.
 */
#include "support/FileSystem.h"
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <vector>
#include "engine/FileUtils.h"
#include "support/File.h"

// ---- FilePathEntry

FilePathEntry::FilePathEntry(const char* path) : m_strPath(path ? path : "") { upadte(); }

FilePathEntry::FilePathEntry(const std::string& path) : m_strPath(path) { upadte(); }

void FilePathEntry::upadte() {
  if (m_strPath.empty()) return;
  m_strNormal = m_strPath;
  // The functions that split a path look for '/' alone; this step is what lets a\b.txt yield the
  // name b.txt.
  for (char& c : m_strNormal)
    if (c == '\\') c = '/';
}

// ---- FileInfo

FileInfo::FileInfo() : m_uiFlags(0), m_uiSize(0), m_bNoUpdate(false) {}

FileInfo::FileInfo(const char* path) : m_entry(path), m_uiFlags(0), m_uiSize(0), m_bNoUpdate(false) {
  updateFlag();
}

FileInfo::FileInfo(const FilePathEntry& entry) : m_entry(entry), m_uiFlags(0), m_uiSize(0), m_bNoUpdate(false) {
  updateFlag();
}

void FileInfo::updateFlag() {
  if (!m_bNoUpdate) updateFlagLinux();
}

void FileInfo::updateFlagLinux() {
  struct stat st;
  // A failed stat changes nothing, so a newly built FileInfo keeps flags 0 and reads as not
  // existing.
  if (::stat(m_entry.getPath(), &st) == 0) fillFormStat(st);
}

void FileInfo::fillDataFileInfo(int fd) {
  struct stat st;
  if (::fstat(fd, &st) == 0) fillFormStat(st);
}

void FileInfo::fillFormStat(const struct stat& st) {
  m_uiFlags = Flag_Exists;
  // A device or FIFO gets only Flag_Exists here, whereas a directory listing gives it Flag_File as
  // well.
  if (S_ISREG(st.st_mode)) m_uiFlags |= Flag_File;
  if (S_ISDIR(st.st_mode)) m_uiFlags |= Flag_Dir;
  m_uiSize = static_cast<uint64_t>(st.st_size);
}

namespace {

// Flags of an entry seen in a directory listing (links are not followed).
uint32_t ListingFlags(bool dir, bool link) {
  // A link is given neither Flag_File nor Flag_Dir, which keeps recursive walks from entering a
  // linked directory.
  if (link) return FileInfo::Flag_Link | FileInfo::Flag_Exists;
  return (dir ? FileInfo::Flag_Dir : FileInfo::Flag_File) | FileInfo::Flag_Exists;
}

}  // namespace

void FileInfo::fillFromDirent(const struct dirent& entry) {
  switch (entry.d_type) {
    case DT_FIFO:
    case DT_CHR:
    case DT_BLK:
    case DT_REG:
    case DT_SOCK:
      m_uiFlags = ListingFlags(false, false);
      return;
    case DT_DIR:
      m_uiFlags = ListingFlags(true, false);
      return;
    case DT_LNK:
      m_uiFlags = ListingFlags(false, true);
      return;
    default:
      break;
  }
  // Some file systems report no type: ask the entry itself, without following a link.
  struct stat st;
  // If lstat fails the flags stay as they were, which is 0 for an entry prepared by Advance.
  if (::lstat(m_entry.getPath(), &st) == 0) m_uiFlags = ListingFlags(S_ISDIR(st.st_mode), S_ISLNK(st.st_mode));
}

std::string FileInfo::getFileName() const {
  std::string path = m_entry.getPath();
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileInfo::getBaseName() const {
  std::string name = getFileName();
  if (IsDir()) return name;
  // Only the last dot splits: a.tar.gz has base name a.tar and suffix gz, and .profile has an
  // empty base name and suffix profile. Directories keep their dots and have no suffix.
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string FileInfo::getSuffix() const {
  if (IsDir()) return std::string();
  std::string name = getFileName();
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string FileInfo::getPath() const {
  std::string path = m_entry.getPath();
  size_t slash = path.rfind('/');
  // Without a slash the whole path comes back, unlike DirectoryOf, which answers ".".
  return slash == std::string::npos ? path : path.substr(0, slash);
}

// ---- FileSystemIterator

FileSystemIterator::FileSystemIterator(const FilePathEntry& directory)
    : m_entry(directory), m_pDir(::opendir(directory.getPath())), m_pCurrent(nullptr), m_iLastError(0) {
  if (!m_pDir) m_iLastError = errno;
}

FileSystemIterator::~FileSystemIterator() {
  if (m_pDir) ::closedir(m_pDir);
}

bool FileSystemIterator::Advance(FileInfo& info) { return AdvanceForLinux(info); }

bool FileSystemIterator::AdvanceForLinux(FileInfo& info) {
  if (!m_pDir) return false;
  // readdir is safe per directory stream; readdir_r is deprecated for its fixed-size entry.
  errno = 0;
  // readdir returns null both at the end and on failure, but sets errno only on failure; clearing
  // it first is what tells the two apart.
  m_pCurrent = ::readdir(m_pDir);
  m_iLastError = errno;
  if (!m_pCurrent) return false;
  std::string path = m_entry.getPath();
  if (path.empty() || path.back() != '/') path += '/';
  // The caller reuses one object, so the flags and size of the previous entry are dropped here.
  info = FileInfo();
  // The path must be set before fillFromDirent, whose lstat fallback reads it.
  info.setFileEntry(FilePathEntry(path + m_pCurrent->d_name));
  info.fillFromDirent(*m_pCurrent);
  return true;
}

// ---- FileSystem

bool FileSystem::RemoveFile(const FilePathEntry& path) { return ::unlink(path.getPath()) == 0; }

namespace {

bool CopyBytes(File& from, File& to) {
  const unsigned kChunk = 0x8000;
  std::vector<unsigned char> block(kChunk);
  // The size is taken once: 70,000 bytes move as 32,768, 32,768 and 4,464. A source that turns out
  // shorter fails the copy, and an empty one succeeds without a write.
  unsigned left = from.GetFileSize();
  while (left > 0) {
    unsigned n = left < kChunk ? left : kChunk;
    if (from.Read(block.data(), n) != n || to.Write(block.data(), n) != n) return false;
    left -= n;
  }
  return true;
}

// Only ever a regular file: the target may be a device such as /dev/full.
void RemovePartialTarget(const char* path) {
  struct stat st;
  if (::lstat(path, &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path);
}

}  // namespace

bool FileSystem::CopyFile(const FilePathEntry& from, const FilePathEntry& to) {
  // The source is opened first, so a missing source fails before opening the target would truncate
  // it.
  File* source = File::create(from.getPath(), File::OpenMode_Read, 0x8000);
  if (!source) return false;
  File* target = File::create(to.getPath(), File::OpenMode_Write, 0x8000);
  if (!target) {
    source->release();
    return false;
  }
  bool ok = CopyBytes(*source, *target);
  // Close stands on the left so that it runs even after a failed copy; the last buffered bytes are
  // written only there.
  ok = target->Close() && ok;
  target->release();
  source->release();
  if (!ok) RemovePartialTarget(to.getPath());
  return ok;
}

bool FileSystem::MoveFile(const FilePathEntry& from, const FilePathEntry& to) {
  // rename replaces an existing target file and fails when the two paths lie on different file
  // systems.
  return std::rename(from.getPath(), to.getPath()) == 0;
}

namespace {

// 0, or the errno of the failed open or sync.
int SyncPath(const char* path, int flags) {
  const int fd = ::open(path, flags | O_CLOEXEC);
  if (fd < 0) return errno;
  // errno is saved before close, which could overwrite it.
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

// save/a.dat gives save, a.dat gives "." and /a.dat gives "/", so the result can always be opened
// as a directory path.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool FileSystem::ReplaceFile(const FilePathEntry& temp, const FilePathEntry& target) {
  if (SyncPath(temp.getPath(), O_RDONLY) != 0 || std::rename(temp.getPath(), target.getPath()) != 0) {
    RemovePartialTarget(temp.getPath());
    return false;
  }
  const std::string directory = DirectoryOf(target.getPath());
  const int error = SyncPath(directory.c_str(), O_RDONLY | O_DIRECTORY);
  // Some file systems cannot sync a directory at all; there the rename is as durable as it gets.
  return error == 0 || error == EINVAL;
}

bool FileSystem::WriteFileReplacing(const FilePathEntry& path, const void* data, size_t size) {
  // File takes an unsigned length, and a larger size would be cut by the cast below.
  if (size > 0xFFFFFFFFu) return false;
  // The temporary file sits beside the target because rename works only within one file system.
  const std::string temp = std::string(path.getPath()) + ".tmp";
  File* file = File::create(temp.c_str(), File::OpenMode_Write, 0x8000);
  if (!file) return false;
  // FileWrite asserts on length 0, so empty data skips it and yields an empty file.
  bool ok = size == 0 || file->FileWrite(data, static_cast<unsigned>(size)) == size;
  ok = file->Close() && ok;
  file->release();
  if (!ok) {
    RemovePartialTarget(temp.c_str());
    return false;
  }
  return ReplaceFile(temp, path);
}

bool FileSystem::CreateDirectory(const FilePathEntry& path, bool recursive) {
  return CreateDirectoryLinux(path, recursive);
}

bool FileSystem::CreateDirectoryLinux(const FilePathEntry& path, bool recursive) {
  std::string dir = path.getPath();
  if (dir.empty() || dir.back() != '/') dir += '/';
  // Here an existing directory counts as failure, while the recursive form accepts it.
  if (!recursive) return ::mkdir(dir.c_str(), 0777) == 0;
  // The added final slash makes the last component a prefix too: /a/b is handled as /a/ and then
  // /a/b/. Starting at 1 skips the root.
  for (size_t i = 1; i < dir.size(); ++i) {
    if (dir[i] != '/') continue;
    std::string prefix = dir.substr(0, i + 1);
    FileInfo info(prefix.c_str());
    if (!info.IsExists()) {
      if (::mkdir(prefix.c_str(), 0777) != 0) return false;
    } else if (!info.IsDir()) {
      return false;
    }
  }
  return true;
}

bool FileSystem::RemoveDirectory(const FilePathEntry&) { return false; }

bool FileSystem::RemoveDirectory(const FilePathEntry& path, bool recursive) {
  if (!FileInfo(path).IsDir()) return false;
  // One level at a time: each subdirectory clears its own subtree.
  std::vector<FileInfo> entries;
  // The listing is complete and its directory stream closed before anything is removed, so
  // deletions cannot disturb the walk.
  DirFinder(path, entries, false);
  for (const FileInfo& entry : entries) {
    // Listing flags never follow a link, so a link to a directory is removed, not entered.
    if (entry.IsDir())
      RemoveDirectory(FilePathEntry(entry.getFilePath()), recursive);
    else
      RemoveFile(FilePathEntry(entry.getFilePath()));
  }
  return RemoveDirectory(path);
}

bool FileSystem::DirFinder(const FilePathEntry& path, std::vector<FileInfo>& out, bool recursive) {
  if (!FileInfo(path).IsExists()) return false;
  std::vector<FileInfo> block;
  // Collecting into a local block keeps a level that fails halfway out of the caller's list;
  // levels added earlier stay in it.
  if (!_DirFinder(path, block)) return false;
  out.insert(out.end(), block.begin(), block.end());
  if (!recursive) return true;
  // The loop walks block and not out, because the recursive calls append to out and would
  // invalidate its iterators.
  for (const FileInfo& entry : block)
    if (entry.IsDir() && !DirFinder(FilePathEntry(entry.getFilePath()), out, true)) return false;
  return true;
}

bool FileSystem::_DirFinder(const FilePathEntry& path, std::vector<FileInfo>& out) {
  if (!FileInfo(path).IsDir()) return false;
  FileSystemIterator it(path);
  if (!it.IsOpen()) return false;
  FileInfo entry;
  while (it.Advance(entry)) {
    std::string name = entry.getFileName();
    // Without this test a recursive walk would enter the same directory again through "." and
    // climb to its parent through "..".
    if (name != "." && name != "..") out.push_back(entry);
  }
  return it.GetLastError() == 0;
}

// ---- App directories

std::string GetDocumentPath() { return eng::FileUtils::getWritablePath() + "Documents/"; }

// The parts are joined as they stand, so the writable path has to end with its own separator.
std::string GetCachePath() { return eng::FileUtils::getWritablePath() + "Cache/"; }
