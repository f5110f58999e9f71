/*
 * Routes resource requests to one process-wide back-end and parses XML and JSON from the streams
 * it returns. The back-end and the scheme are shared globals, so both should be set before the
 * first load; with no back-end every load gives null. loadXml and loadJSON go through LoadFile and
 * free the stream themselves. loadXml is also registered with the engine during static
 * initialization.
 */
#include "ResourcesManager/ResourcesManager.h"

#include <tinyxml2.h>

#include <cstring>
#include <string>

#include "engine/FileUtils.h"
#include "support/Assert.h"
#include "support/JsonDictionary.h"
#include "support/Log.h"

namespace {

ResourcesManagerImpl* g_impl = nullptr;
// The start value 6 lies outside 0 to 4, so variantName gives an empty name and LoadFile makes no
// second try until a scheme is set.
int g_scheme = ResourceScheme_Unset;
const char kSchemeLetters[5] = {'a', 'b', 'c', 'd', 'e'};

}  // namespace

ResourceStream* ResourcesManagerImpl::LoadFile(const char*) { return nullptr; }

bool ResourceStream::seekTarget(unsigned position, unsigned size, int offset, int origin, unsigned* target) {
  // 64-bit arithmetic keeps the sum of an unsigned position and a signed offset from wrapping, so
  // negative results can be tested.
  long long next;
  switch (origin) {
    case 0:
      // Outside 0..size a later read would start past the content.
      next = offset;
      if (next < 0 || next > static_cast<long long>(size)) return false;
      break;
    case 1:
      next = static_cast<long long>(position) + offset;
      // A relative seek must land on a byte: with size 100 and position 90, offset 9 gives 99 and
      // passes, while offset 10 gives 100 and is refused.
      if (next < 0 || next >= static_cast<long long>(size)) return false;
      break;
    case 2:
      // The offset counts back from the end: size 100 and offset 10 give 90. A negative offset
      // would pass the end and fails.
      next = static_cast<long long>(size) - offset;
      if (next < 0 || next > static_cast<long long>(size)) return false;
      break;
    default:
      return false;
  }
  *target = static_cast<unsigned>(next);
  return true;
}

unsigned ResourceStream::readFromMemory(const void* content, unsigned size, unsigned* position, void* buffer,
                                        unsigned count) {
  if (count == 0) return 0;
  // The sum is widened so a huge count cannot wrap past the test. With size 100 and position 90, a
  // count of 10 is read, while 11 returns 0 and leaves the position alone.
  if (static_cast<unsigned long long>(*position) + count > size) return 0;
  std::memcpy(buffer, static_cast<const char*>(content) + *position, count);
  *position += count;
  return count;
}

void ResourcesManager::SetScheme(int scheme) { g_scheme = scheme; }

int ResourcesManager::getScheme() { return g_scheme; }

void ResourcesManager::SetResourcesManager(ResourcesManagerImpl* impl) {
  // The facade owns what it is given, so impl must come from new and must not be the one already
  // installed, which is freed here.
  delete g_impl;
  g_impl = impl;
}

std::string ResourcesManager::variantName(const std::string& path, int scheme) {
  if (scheme < 0 || scheme > 4) return std::string();
  const std::string suffix = std::string("@") + kSchemeLetters[scheme];
  const size_t dot = path.rfind('.');
  // Without a dot the suffix goes at the end: "a/b" becomes "a/b@c" under scheme 2.
  if (dot == std::string::npos) return path + suffix;
  return path.substr(0, dot) + suffix + path.substr(dot);
}

ResourceStream* ResourcesManager::LoadFile(const char* path) {
  PEL_ASSERT_AT(g_impl != nullptr, "LoadFile", 34);
  PEL_ASSERT_AT(g_scheme <= 4, "LoadFile", 36);
  if (!g_impl || !path) return nullptr;
  std::string lower(path);
  // Only ASCII letters are folded, whatever the locale; other bytes reach the back-end unchanged.
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (ResourceStream* stream = _LoadFile(lower.c_str())) return stream;
  const std::string variant = variantName(lower, g_scheme);
  if (variant.empty()) return nullptr;
  return _LoadFile(variant.c_str());
}

ResourceStream* ResourcesManager::_LoadFile(const char* path) {
  PEL_ASSERT_AT(g_scheme <= 4, "_LoadFile", 81);
  if (!g_impl) {
    Dov::XLog("ResourcesManager [android_LoadFile] lpstrFile<%s> g_pResMgr = mull", path ? path : "");
    return nullptr;
  }
  return g_impl->LoadFile(path);
}

bool ResourcesManager::loadXml(const char* path, tinyxml2::XMLDocument& document) {
  ResourceStream* stream = LoadFile(path);
  if (!stream) return false;
  // Frees the stream on every return below, after the parse has read its bytes. tinyxml2 parses
  // its own copy, so the document outlives the stream.
  CResourceRelease release(stream);
  const void* content = stream->data();
  if (!content) return false;
  return document.Parse(static_cast<const char*>(content), stream->getSize()) == tinyxml2::XML_SUCCESS;
}

namespace {
// The engine's XML resources (sheets, animation sets, property lists) come through the facade.
const bool g_engineXmlReaderInstalled = (eng::FileUtils::setXmlReader(ResourcesManager::loadXml), true);
}  // namespace

bool ResourcesManager::loadJSON(const char* path, JsonDictionary& dictionary) {
  ResourceStream* stream = LoadFile(path);
  if (!stream) return false;
  const char* content = static_cast<const char*>(stream->data());
  // Copied out so the stream can be deleted before parsing; the explicit size means the content
  // needs no terminator.
  const std::string text = content ? std::string(content, stream->getSize()) : std::string();
  delete stream;
  if (!content) return false;
  std::string errors;
  bool parsed = dictionary.Parse(text.data(), text.size(), true, errors);
  if (!parsed) Dov::XLogError("ResourcesManager [loadJSON] %s: %s", path, errors.c_str());
  return parsed;
}
