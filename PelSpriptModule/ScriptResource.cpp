/*
 * Copies a resource's content and path into strings the caller owns.
 */
#include "PelSpriptModule/ScriptResource.h"
#include "ResourcesManager/ResourcesManager.h"

bool LoadScriptResource(const char* path, ScriptResource& out) {
  ResourceStream* stream = ResourcesManager::LoadFile(path);
  if (!stream) return false;
  CResourceRelease release(stream);
  const void* content = stream->data();
  // Null content of size 0 counts as an empty script; with any other size it is a failure.
  if (!content && stream->getSize() != 0) return false;
  out.bytes.assign(static_cast<const char*>(content), content ? stream->getSize() : 0);
  out.chunkName = stream->getPath();
  return true;
}
