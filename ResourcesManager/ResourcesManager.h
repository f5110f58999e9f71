// The resource facade: every resource is fetched by path through ResourcesManager, which
// lower-cases the path, asks the installed back-end and, when that has nothing, retries once
// with the scheme's variant name ("@" + letter before the last '.'). Streams belong to the
// caller, who deletes them (their reference count is not used).
#pragma once
#include <string>

#include "engine/Object.h"

namespace tinyxml2 {
class XMLDocument;
}
class JsonDictionary;

// Variant set of the resources: 0 to 4 select the letters "a" to "e"; 6 until someone sets it.
enum ResourceScheme {
  ResourceScheme_A = 0,
  ResourceScheme_B = 1,
  ResourceScheme_C = 2,
  ResourceScheme_D = 3,
  ResourceScheme_E = 4,
  ResourceScheme_Unset = 6,
};

// A read-only, seekable view of one resource's bytes.
class ResourceStream : public eng::Object {
public:
  ~ResourceStream() override {}
  virtual unsigned getSize() = 0;
  // The whole content in memory, or null when it cannot be produced.
  virtual const void* data() = 0;
  virtual unsigned read(void* buffer, unsigned count) = 0;
  // origin 0: from the start; 1: from the position; 2: size minus offset.
  virtual bool seek(int offset, int origin) = 0;
  virtual unsigned GetPosition() const = 0;

  const std::string& getPath() const { return m_path; }
  void setPath(const char* path) { m_path = path ? path : ""; }

protected:
  // The seek rule every stream follows: the new position, or false (position unchanged).
  static bool seekTarget(unsigned position, unsigned size, int offset, int origin, unsigned* target);
  // The read rule of content held in memory: no partial reads.
  static unsigned readFromMemory(const void* content, unsigned size, unsigned* position, void* buffer, unsigned count);

private:
  std::string m_path;
};

// Deletes the stream it holds when it goes out of scope.
class CResourceRelease {
public:
  explicit CResourceRelease(ResourceStream* stream) : m_stream(stream) {}
  ~CResourceRelease() { delete m_stream; }
  CResourceRelease(const CResourceRelease&) = delete;
  CResourceRelease& operator=(const CResourceRelease&) = delete;

private:
  ResourceStream* m_stream;
};

class ResourcesManagerImpl : public PelMemoryObject {
public:
  virtual ~ResourcesManagerImpl() {}
  virtual ResourceStream* LoadFile(const char* path);
};

class ResourcesManager {
public:
  static void SetScheme(int scheme);
  static int getScheme();
  // Deletes the installed back-end, then installs this one (null leaves none).
  static void SetResourcesManager(ResourcesManagerImpl* impl);
  static ResourceStream* LoadFile(const char* path);
  static ResourceStream* _LoadFile(const char* path);
  static bool loadXml(const char* path, tinyxml2::XMLDocument& document);
  static bool loadJSON(const char* path, JsonDictionary& dictionary);

  // The variant name tried after a miss ("a/b.png" -> "a/b@c.png" under scheme 2); empty when
  // the scheme names no letter.
  static std::string variantName(const std::string& path, int scheme);
};
