/*
 * Serves resources from plain files in two ways. The native stream maps its file once and reads
 * from the mapping until it is destroyed. The Android stream keeps only a name and a size after
 * init, and fetches the bytes again through packagedFileData until data() has stored a copy. Both
 * take their seek and read rules from ResourceStream, and both create functions return null when
 * init fails.
 */
#include "ResourcesManager/ResourcesManagerNative.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "PelMemory/PelMemoryAllocator.h"
#include "ResourcesManager/Bundle/NativeFiles.h"
#include "config/ClientSettings.h"
#include "engine/FileUtils.h"
#include "support/Log.h"

ResourcesManagerNative* ResourcesManagerNative::create(const char* root) { return new ResourcesManagerNative(root); }

ResourceStream* ResourcesManagerNative::LoadFile(const char* path) {
  // The root must bring its own trailing slash: "res" and "a.png" would give "resa.png". A null
  // path asks for the root itself.
  return ResourceStreamNative::create((m_root + (path ? path : "")).c_str());
}

ResourceStreamNative* ResourceStreamNative::create(const char* fullPath) {
  ResourceStreamNative* stream = new ResourceStreamNative;
  if (!stream) return nullptr;
  if (!stream->init(fullPath)) {
    delete stream;
    return nullptr;
  }
  return stream;
}

ResourceStreamNative::~ResourceStreamNative() {
  // m_map stays null until init succeeds, so deleting a stream whose init failed unmaps nothing.
  if (m_map) munmap(m_map, m_size);
}

bool ResourceStreamNative::init(const char* fullPath) {
  setPath(fullPath);
  const int fd = ::open(fullPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // Content sizes are 32-bit; an empty file cannot be mapped.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > 0xFFFFFFFFll) {
    ::close(fd);
    return false;
  }
  // A mapping outlives its descriptor, so the file can be closed at once whether or not mmap
  // worked.
  void* map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  // mmap reports failure with MAP_FAILED, which is not null; storing it would make the destructor
  // try to unmap it.
  if (map == MAP_FAILED) return false;
  m_map = map;
  m_size = static_cast<unsigned>(st.st_size);
  m_position = 0;
  return true;
}

unsigned ResourceStreamNative::read(void* buffer, unsigned count) {
  return readFromMemory(m_map, m_size, &m_position, buffer, count);
}

bool ResourceStreamNative::seek(int offset, int origin) {
  unsigned target;
  if (!seekTarget(m_position, m_size, offset, origin, &target)) return false;
  m_position = target;
  return true;
}

bool ResourcesManagerAndroid::packagedFileData(const char* path, std::string* bytes) {
  std::string root = config::ClientSettings::get(config::kPackagedFilesPath);
  if (root.empty()) root = eng::FileUtils::getWritablePath() + "assets/";
  // root cannot be empty here, so back() is valid: the fallback ends in "assets/".
  if (root.back() != '/') root += '/';
  const std::string relative = path ? path : "";
  // Packaged names are relative and stay below the root.
  const std::string padded = "/" + relative + "/";
  // The added slashes let one search find ".." as a whole component anywhere: "../x" becomes
  // "/../x/" and "a/.." becomes "/a/../", while "a..b" passes.
  if (relative.empty() || relative[0] == '/' || padded.find("/../") != std::string::npos) return false;
  std::vector<uint8_t> data;
  if (!bundle::readWholeFile(root + relative, &data)) return false;
  bytes->assign(data.begin(), data.end());
  return true;
}

ResourceStreamAndroid* ResourceStreamAndroid::create(const char* path) {
  ResourceStreamAndroid* stream = new ResourceStreamAndroid;
  if (!stream) return nullptr;
  if (!stream->init(path)) {
    delete stream;
    return nullptr;
  }
  return stream;
}

ResourceStreamAndroid::~ResourceStreamAndroid() {
  if (m_content) PelMemoryAllocator::Free(m_content);
}

bool ResourceStreamAndroid::init(const char* path) {
  // Copies at most 255 characters into a zeroed buffer, so the name stays terminated. A path of
  // 255 characters is accepted and one of 256 is refused.
  std::strncpy(m_name, path ? path : "", sizeof m_name - 1);
  // A longer path would name another file once cut to the buffer.
  if (path && std::strlen(path) >= sizeof m_name) return false;
  std::string bytes;
  if (!ResourcesManagerAndroid::packagedFileData(m_name, &bytes) || bytes.empty() || bytes.size() > 0xFFFFFFFFu) {
    Dov::XLog("ResourceStreamAndroid [init] failed FileSize=0");
    return false;
  }
  // Only the size is kept; the bytes just fetched are dropped when init returns.
  m_size = static_cast<unsigned>(bytes.size());
  m_position = 0;
  Dov::XLog("ResourceStreamAndroid [init] hFile<%s> succeeded m_ullFileSize<%d>", m_name, static_cast<int>(m_size));
  return true;
}

const void* ResourceStreamAndroid::data() {
  if (m_content) return m_content;
  std::string bytes;
  // The file may have changed since init. A different length is refused, because the copy below
  // and getSize() both rely on m_size. A failure is not remembered, so a later call tries again.
  if (!ResourcesManagerAndroid::packagedFileData(m_name, &bytes) || bytes.size() != m_size) return nullptr;
  m_content = static_cast<unsigned char*>(PelMemoryAllocator::Allocate(m_size));
  if (m_content) std::memcpy(m_content, bytes.data(), m_size);
  return m_content;
}

unsigned ResourceStreamAndroid::read(void* buffer, unsigned count) {
  // Once data() has succeeded, reads come from its copy. Before that each read loads the whole
  // file, so call data() first when making many small reads.
  if (m_content) return readFromMemory(m_content, m_size, &m_position, buffer, count);
  std::string bytes;
  if (!ResourcesManagerAndroid::packagedFileData(m_name, &bytes) || bytes.size() != m_size) return 0;
  return readFromMemory(bytes.data(), m_size, &m_position, buffer, count);
}

bool ResourceStreamAndroid::seek(int offset, int origin) {
  Dov::XLog("ResourceStreamAndroid [seek] m_ullFilePos<%d>,iNumBytes<%d>,origin<%d>", static_cast<int>(m_position), offset,
            origin);
  unsigned target;
  if (!seekTarget(m_position, m_size, offset, origin, &target)) return false;
  m_position = target;
  return true;
}
