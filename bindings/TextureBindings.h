// Script forms of texture members whose native parameters the scripts do not give. Only the
// generated bindings include this header.
#pragma once
#include <string>
#include "engine/TextureCache.h"

// The scripts' ordinary load passes true for the flag the load ignores.
inline eng::Texture2D* addImageForScripts(eng::TextureCache* self, const std::string& path) {
  return self->addImage(path, true);
}
