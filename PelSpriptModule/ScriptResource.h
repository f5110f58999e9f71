// How the Lua host reads scripts out of the resource system: the whole content of a resource and
// the chunk name to compile it under (the stream's path).
#pragma once
#include <string>

struct ScriptResource {
  std::string bytes;
  std::string chunkName;
};

// False when the resource system has no such resource (or cannot produce its content).
bool LoadScriptResource(const char* path, ScriptResource& out);
