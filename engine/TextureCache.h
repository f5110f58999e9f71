// The shared texture cache: textures by key, the key being the path exactly as the caller
// gave it (no case folding), one reference held per entry. Files are decoded by the image
// loaders, whose registry the cache holds from its creation to its destruction. PVR files are
// refused.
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

  // The ordinary load (addImageNew); the flag has no effect.
  Texture2D* addImage(const std::string& path, bool flag = false);
  // The stored texture, or one decoded through the image loaders and stored under the path.
  Texture2D* addImageNew(const std::string& path);
  // The same through the file-kind decoder (the kind named by the path, no signature test).
  Texture2D* addImagePel(const std::string& path);
  // A texture that knows only its size and format and loads its pixels at its first draw.
  Texture2D* addImagePel2(const std::string& path);
  // A texture made from an image and stored under the key (an existing entry is returned
  // as it is); null when the image does not upload.
  Texture2D* addUIImage(Image* image, const std::string& key);
  // Stores the texture under the key (one reference), replacing an entry of that key.
  void addTexture(Texture2D* texture, const std::string& key);
  Texture2D* textureForKey(const std::string& key) const;
  // Look-up with the key lower-cased: finds only textures stored under an all-lower-case path.
  Texture2D* textureForKeyPel(const std::string& key) const;
  void removeTextureForKey(const std::string& key, bool lowerCase = false);
  void removeTextureForKey(const char* key, bool lowerCase = false);
  // Rebuilding every texture after a new GL context is switched off: does nothing.
  void reloadAllTextures() {}
  void removeTexture(Texture2D* texture);  // every key it is stored under
  void removeAllTextures();
  // Textures only the cache still holds.
  void removeUnusedTextures();
  unsigned count() const { return m_textures.count(); }

private:
  TextureCache();
  ~TextureCache();
  static std::string lowered(const std::string& text);
  static bool isPvr(const std::string& path);
  NamedObjects<Texture2D> m_textures;
};

}  // namespace eng
