/*
 * Manages the single texture cache and its entries. The instance is made on first use and again
 * after a purge, so a pointer from shared() must not be kept across one. Look-ups and removals use
 * the key as given unless the lower-casing variant is asked for.
 */
#include "engine/TextureCache.h"
#include <algorithm>
#include <cctype>
#include "engine/Image.h"

namespace eng {

namespace {
TextureCache* g_cache = nullptr;
}  // namespace

std::string TextureCache::lowered(const std::string& text) {
  std::string out(text);
  // The unsigned char parameter matters: std::tolower is undefined for the negative values that a
  // plain char can hold for non-ASCII bytes.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Matches anywhere in the path and in any case, so "a.PVR.gz" counts as well as "a.pvr".
bool TextureCache::isPvr(const std::string& path) { return lowered(path).find(".pvr") != std::string::npos; }

Texture2D* TextureCache::addImage(const std::string& path, bool) { return addImageNew(path); }

Texture2D* TextureCache::textureForKeyPel(const std::string& key) const { return m_textures.find(lowered(key)); }

void TextureCache::removeTextureForKey(const std::string& key, bool lowerCase) {
  m_textures.remove(lowerCase ? lowered(key) : key);
}

void TextureCache::removeTextureForKey(const char* key, bool lowerCase) {
  if (key) removeTextureForKey(std::string(key), lowerCase);
}

TextureCache* TextureCache::shared() {
  if (!g_cache) g_cache = new TextureCache;
  return g_cache;
}

void TextureCache::purgeSharedTextureCache() {
  delete g_cache;
  g_cache = nullptr;
}

Texture2D* TextureCache::addUIImage(Image* image, const std::string& key) {
  if (!image) return nullptr;
  if (Texture2D* found = textureForKey(key)) return found;
  Texture2D* texture = new Texture2D;
  bool ok = texture->initWithImage(image);
  if (ok) addTexture(texture, key);
  // Gives up the creation reference: after a successful add the cache's own reference keeps the
  // returned texture alive.
  texture->release();
  return ok ? texture : nullptr;
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) { m_textures.add(texture, key); }
Texture2D* TextureCache::textureForKey(const std::string& key) const { return m_textures.find(key); }
void TextureCache::removeTexture(Texture2D* texture) {
  m_textures.removeIf([texture](Texture2D* t) { return t == texture; });
}
void TextureCache::removeAllTextures() { m_textures.clear(); }
void TextureCache::removeUnusedTextures() { m_textures.removeUnused(); }

}  // namespace eng
