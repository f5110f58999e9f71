// Paths with normalised separators, facts about one path, file and directory operations and
// the app's own directories. Plain operating-system paths (UTF-8); no resource lookup here.
#pragma once
#include <dirent.h>
#include <sys/stat.h>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Keeps the path as given and a form in which every '\' became '/'.
class FilePathEntry {
public:
  FilePathEntry() {}
  FilePathEntry(const char* path);  // NOLINT: paths are passed as plain strings everywhere
  FilePathEntry(const std::string& path);  // NOLINT

  // Recomputes the normalised form (an empty stored path keeps the old one).
  void upadte();
  const char* getPath() const { return m_strNormal.c_str(); }
  operator const char*() const { return m_strNormal.c_str(); }

private:
  std::string m_strPath;
  std::string m_strNormal;
};

class FileInfo {
public:
  enum Flag : uint32_t {
    Flag_Link = 1,
    Flag_File = 2,  // regular file or any other non-directory entry
    Flag_Dir = 4,
    Flag_Exists = 8,
    Flag_Hidden = 16,
  };

  FileInfo();
  explicit FileInfo(const char* path);
  explicit FileInfo(const FilePathEntry& entry);

  // Refreshes from the file system unless refreshing is suppressed.
  void updateFlag();
  // Never opens the path (a FIFO would block): the facts come from stat().
  void updateFlagLinux();
  void fillDataFileInfo(int fd);
  void fillFormStat(const struct stat& st);
  // From a directory entry's type; a file system that reports no type is asked with lstat().
  void fillFromDirent(const struct dirent& entry);

  bool IsLink() const { return m_uiFlags & Flag_Link; }
  bool IsFile() const { return m_uiFlags & Flag_File; }
  bool IsDir() const { return m_uiFlags & Flag_Dir; }
  bool IsExists() const { return m_uiFlags & Flag_Exists; }
  bool IsHidden() const { return m_uiFlags & Flag_Hidden; }
  bool IsInvalid() const { return m_uiFlags == 0; }
  uint64_t getSize() const { return m_uiSize; }

  const char* getFilePath() const { return m_entry.getPath(); }
  std::string getFileName() const;
  std::string getBaseName() const;
  std::string getSuffix() const;
  std::string getPath() const;
  void setFileEntry(const FilePathEntry& entry) { m_entry = entry; }

private:
  FilePathEntry m_entry;
  uint32_t m_uiFlags;
  uint64_t m_uiSize;
  bool m_bNoUpdate;
};

// Walks one directory; every entry is reported, "." and ".." included.
class FileSystemIterator {
public:
  explicit FileSystemIterator(const FilePathEntry& directory);
  ~FileSystemIterator();
  FileSystemIterator(const FileSystemIterator&) = delete;
  FileSystemIterator& operator=(const FileSystemIterator&) = delete;

  bool IsOpen() const { return m_pDir != nullptr; }
  // False at the end or on an error (GetLastError tells which: 0 is the end).
  bool Advance(FileInfo& info);
  bool AdvanceForLinux(FileInfo& info);
  int GetLastError() const { return m_iLastError; }

private:
  FilePathEntry m_entry;
  DIR* m_pDir;
  const struct dirent* m_pCurrent;
  int m_iLastError;
};

class FileSystem {
public:
  static bool RemoveFile(const FilePathEntry& path);
  // False when either file cannot be opened or any byte fails to move; a failed copy leaves
  // no partial regular file behind.
  static bool CopyFile(const FilePathEntry& from, const FilePathEntry& to);
  static bool MoveFile(const FilePathEntry& from, const FilePathEntry& to);
  // Makes the complete, closed file `temp` the file at `target` so that a power loss leaves the
  // old target or the new one, never an empty or partial file: temp's bytes reach the disk
  // before the rename, the rename reaches it after. False when temp cannot be synced or renamed
  // (temp is removed, the target untouched) or when the directory cannot be synced (the new
  // file is in place but may not survive a power loss).
  static bool ReplaceFile(const FilePathEntry& temp, const FilePathEntry& target);
  // Writes the bytes to "<path>.tmp" and replaces path with it as ReplaceFile does.
  static bool WriteFileReplacing(const FilePathEntry& path, const void* data, size_t size);
  static bool CreateDirectory(const FilePathEntry& path, bool recursive);
  static bool CreateDirectoryLinux(const FilePathEntry& path, bool recursive);
  // Removes nothing.
  static bool RemoveDirectory(const FilePathEntry& path);
  // Removes every file below the directory; the directories themselves stay.
  static bool RemoveDirectory(const FilePathEntry& path, bool recursive);
  static bool DirFinder(const FilePathEntry& path, std::vector<FileInfo>& out, bool recursive);
  static bool _DirFinder(const FilePathEntry& path, std::vector<FileInfo>& out);
  static char separator() { return '/'; }
  static bool setCurrentPath(const FilePathEntry&) { return false; }
  static std::string getCurrentPath() { return std::string(); }
};

// The app's writable directory + "Documents/" / "Cache/"; neither is created here.
std::string GetDocumentPath();
std::string GetCachePath();
