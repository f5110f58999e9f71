// Two simple back-ends the start-up never installs: plain files below a root directory
// (mapped), and files packaged with the host application.
#pragma once
#include <string>

#include "ResourcesManager/ResourcesManager.h"

class ResourceStreamNative : public ResourceStream {
public:
  static ResourceStreamNative* create(const char* fullPath);
  ~ResourceStreamNative() override;
  unsigned getSize() override { return m_size; }
  const void* data() override { return m_map; }
  unsigned read(void* buffer, unsigned count) override;
  bool seek(int offset, int origin) override;
  unsigned GetPosition() const override { return m_position; }

private:
  ResourceStreamNative() {}
  bool init(const char* fullPath);
  void* m_map = nullptr;
  unsigned m_size = 0;
  unsigned m_position = 0;
};

class ResourcesManagerNative : public ResourcesManagerImpl {
public:
  // The root is joined to every path as is (no separator added).
  static ResourcesManagerNative* create(const char* root);
  ResourceStream* LoadFile(const char* path) override;

private:
  explicit ResourcesManagerNative(const char* root) : m_root(root ? root : "") {}
  std::string m_root;
};

class ResourceStreamAndroid : public ResourceStream {
public:
  static ResourceStreamAndroid* create(const char* path);
  ~ResourceStreamAndroid() override;
  unsigned getSize() override { return m_size; }
  const void* data() override;
  unsigned read(void* buffer, unsigned count) override;
  bool seek(int offset, int origin) override;
  unsigned GetPosition() const override { return m_position; }

private:
  ResourceStreamAndroid() {}
  bool init(const char* path);
  unsigned m_size = 0;
  unsigned m_position = 0;
  unsigned char* m_content = nullptr;
  char m_name[256] = {0};
};

// The host's packaged files; on the desktop they are the files below the PackagedFilesPath
// setting (default: the writable directory's "assets/").
class ResourcesManagerAndroid : public ResourcesManagerImpl {
public:
  static ResourcesManagerAndroid* create() { return new ResourcesManagerAndroid; }
  ResourceStream* LoadFile(const char* path) override { return ResourceStreamAndroid::create(path); }
  // The bytes of one packaged file; false when there is none.
  static bool packagedFileData(const char* path, std::string* bytes);
};
