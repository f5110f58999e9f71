/*
 * Keeps one texture per path hash: createTexture returns the stored one or describes and stores a
 * new one, while getTexture only looks up.
 */
#include "image/PelTextureManager.h"
#include "engine/Dictionary.h"
#include "image/PelImageLoader.h"
#include "image/PelTextureHash.h"
#include "support/Log.h"

PelTextureManager::PelTextureManager() {
  PelImageLoaderModule::Init();
  m_textures = new eng::Dictionary;
}

PelTextureManager::~PelTextureManager() {
  PelImageLoaderModule::Shutdown();
  m_textures->release();
}

PelTexture* PelTextureManager::createTexture(const char* path) {
  if (!path) return nullptr;
  const uint32_t id = PelTextureHash::hashFormPath(path);
  if (PelTexture* found = getTexture(id)) {
    if (found->getPath() == path) return found;
    Dov::XLogError("hashed textures: %s has the id %08x of %s", path, id, found->getPath().c_str());
    return nullptr;
  }
  PelTexture* texture = PelTexture::createWithImage(id, path);
  if (!texture) return nullptr;
  m_textures->setObject(texture, static_cast<long long>(id));
  // The dictionary's reference now keeps the texture, so the caller gets a borrowed pointer and
  // must not release it.
  texture->release();
  return texture;
}

PelTexture* PelTextureManager::getTexture(uint32_t id) {
  // The id widens without a sign, so 0xFFFFFFFF is the key 4294967295 here and in createTexture
  // alike.
  return static_cast<PelTexture*>(m_textures->objectForKey(static_cast<long long>(id)));
}
