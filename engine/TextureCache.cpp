#include "engine/TextureCache.h"
#include "engine/Image.h"

namespace eng {

namespace {
TextureCache* g_cache = nullptr;
}

TextureCache* TextureCache::shared() {
  if (!g_cache) g_cache = new TextureCache;
  return g_cache;
}

void TextureCache::purgeSharedTextureCache() {
  delete g_cache;
  g_cache = nullptr;
}

Texture2D* TextureCache::addImage(const std::string& path) { return textureForKey(path); }

Texture2D* TextureCache::addUIImage(Image* image, const std::string& key) {
  if (!image) return nullptr;
  if (Texture2D* found = textureForKey(key)) return found;
  Texture2D* texture = new Texture2D;
  bool ok = texture->initWithImage(image);
  if (ok) addTexture(texture, key);
  texture->release();
  return ok ? texture : nullptr;
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) { m_textures.add(texture, key); }
Texture2D* TextureCache::textureForKey(const std::string& key) const { return m_textures.find(key); }
void TextureCache::removeTextureForKey(const std::string& key) { m_textures.remove(key); }
void TextureCache::removeTexture(Texture2D* texture) {
  m_textures.removeIf([texture](Texture2D* t) { return t == texture; });
}
void TextureCache::removeAllTextures() { m_textures.clear(); }
void TextureCache::removeUnusedTextures() { m_textures.removeUnused(); }

}  // namespace eng
