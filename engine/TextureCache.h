// The shared texture cache: textures by key, the key being the path exactly as the caller
// gave it (no case folding), one reference held per entry. Decoding image files belongs to
// the image loaders; until a path has been stored the ordinary load finds nothing.
#pragma once
#include <string>
#include "engine/NamedObjects.h"
#include "engine/Texture2D.h"

namespace eng {

class Image;

class TextureCache {
public:
  static TextureCache* shared();
  // Drops every texture and the cache itself (the director's purge of cached data).
  static void purgeSharedTextureCache();

  // The ordinary load: the texture stored under the path, or null.
  Texture2D* addImage(const std::string& path);
  // A texture made from an image and stored under the key (an existing entry is returned
  // as it is); null when the image does not upload.
  Texture2D* addUIImage(Image* image, const std::string& key);
  // Stores the texture under the key (one reference), replacing an entry of that key.
  void addTexture(Texture2D* texture, const std::string& key);
  Texture2D* textureForKey(const std::string& key) const;
  void removeTextureForKey(const std::string& key);
  void removeTexture(Texture2D* texture);  // every key it is stored under
  void removeAllTextures();
  // Textures only the cache still holds.
  void removeUnusedTextures();
  unsigned count() const { return m_textures.count(); }

private:
  TextureCache() {}
  NamedObjects<Texture2D> m_textures;
};

}  // namespace eng
