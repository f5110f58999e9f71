// Hashed textures by 32-bit id (the CRC-32 of the path), one reference held per texture. It
// holds the image loaders from its construction to its destruction.
#pragma once
#include <cstdint>
#include "image/PelTexture.h"

namespace eng {
class Dictionary;
}

class PelTextureManager {
public:
  PelTextureManager();
  ~PelTextureManager();
  PelTextureManager(const PelTextureManager&) = delete;
  PelTextureManager& operator=(const PelTextureManager&) = delete;

  // The texture stored for the path, or one described from its header and stored; null when
  // the header does not read, or when another path holds the id (CRC-32 collisions happen).
  PelTexture* createTexture(const char* path);
  PelTexture* getTexture(uint32_t id);

private:
  eng::Dictionary* m_textures;
};
