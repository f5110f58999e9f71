// How the Lua host reads scripts out of the resource system: the whole content of a resource and
// the chunk name to compile it under (the stream's path).
#pragma once
#include <functional>
#include <string>

struct ScriptResource {
  std::string bytes;
  std::string chunkName;
};

// False when the resource system has no such resource.
bool LoadScriptResource(const char* path, ScriptResource& out);

// Replaces the reader (null restores the default, which reads nothing).
using ScriptResourceReader = std::function<bool(const char* path, ScriptResource& out)>;
void SetScriptResourceReader(ScriptResourceReader reader);
