#include "engine/TextureCache.h"
#include <algorithm>
#include <cctype>
#include "ResourcesManager/ResourcesManager.h"
#include "engine/Image.h"
#include "image/PelImageLoader.h"

namespace eng {

namespace {

TextureCache* g_cache = nullptr;

std::string lowered(const std::string& text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool isPvr(const std::string& path) { return lowered(path).find(".pvr") != std::string::npos; }

// Stores a texture made from the image under the path; the image stays the caller's.
Texture2D* storeImage(NamedObjects<Texture2D>& textures, PelImage* image, const std::string& path) {
  if (!image) return nullptr;
  Texture2D* texture = new Texture2D;
  bool ok = texture->initWithPelImage(image);
  if (ok) textures.add(texture, path);
  texture->release();
  image->release();
  return ok ? texture : nullptr;
}

}  // namespace

TextureCache::TextureCache() { PelImageLoaderModule::Init(); }
TextureCache::~TextureCache() {
  PelImageLoaderModule::Shutdown();
  m_textures.clear();
}

Texture2D* TextureCache::addImage(const std::string& path, bool) { return addImageNew(path); }

Texture2D* TextureCache::addImageNew(const std::string& path) {
  if (isPvr(path)) return nullptr;
  if (Texture2D* found = textureForKey(path)) return found;
  return storeImage(m_textures, PelImageLoaderModule::loadImage(path.c_str()), path);
}

Texture2D* TextureCache::addImagePel(const std::string& path) {
  if (isPvr(path)) return nullptr;
  if (Texture2D* found = textureForKey(path)) return found;
  ResourceStream* stream = ResourcesManager::LoadFile(path.c_str());
  if (!stream) return nullptr;
  PelImage* image = decodeImageOfKind(stream, lowered(path));
  delete stream;
  return storeImage(m_textures, image, path);
}

Texture2D* TextureCache::addImagePel2(const std::string& path) {
  if (isPvr(path)) return nullptr;
  if (Texture2D* found = textureForKey(path)) return found;
  PelImageInfo info;
  if (!PelImageLoaderModule::loadImageInfo(path.c_str(), info)) return nullptr;
  Texture2D* texture = new Texture2D;
  texture->intiWithImageInfo(path, info);
  m_textures.add(texture, path);
  texture->release();
  return texture;
}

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
