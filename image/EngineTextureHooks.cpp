// The image subsystem's hooks on the engine's texture and texture cache: files decoded by the
// image loaders (whose registry the cache holds from its creation to its destruction), read
// through the resource facade, and textures that load their pixels at their first draw.
#include "ResourcesManager/ResourcesManager.h"
#include "engine/TextureCache.h"
#include "image/PelImage.h"
#include "image/PelImageLoader.h"

namespace eng {

namespace {

bool uploadFormat(const PelImage* image, PixelFormat* out) {
  switch (image->getFormat()) {
    case PelPixelFormat_RGBA8888: *out = PixelFormat::RGBA8888; return true;
    case PelPixelFormat_RGB888: *out = PixelFormat::RGB888; return true;
    case PelPixelFormat_RGB565: *out = PixelFormat::RGB565; return true;
    default: return false;
  }
}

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

bool Texture2D::initWithPelImage(PelImage* image) {
  m_loadOnDraw = false;
  if (!image) return false;
  PixelFormat format;
  if (!uploadFormat(image, &format) || image->getWidht() <= 0 || image->getHeight() <= 0) return false;
  unsigned w = static_cast<unsigned>(image->getWidht()), h = static_cast<unsigned>(image->getHeight());
  if (!initWithData(image->getData(), image->getDataSizeInBytes(), format, w, h, Size(float(w), float(h))))
    return false;
  m_premultiplied = image->IsPreMulti();
  return true;
}

bool Texture2D::intiWithImageInfo(const std::string& path, const PelImageInfo& info) {
  m_loadPath = path;
  m_loadOnDraw = true;
  m_pixelsWide = static_cast<unsigned>(info.width > 0 ? info.width : 0);
  m_pixelsHigh = static_cast<unsigned>(info.height > 0 ? info.height : 0);
  m_contentSizeInPixels = Size(float(m_pixelsWide), float(m_pixelsHigh));
  m_maxS = m_maxT = 1;
  switch (info.format) {
    case PelPixelFormat_RGBA8888: m_format = PixelFormat::RGBA8888; break;
    case PelPixelFormat_RGB888: m_format = PixelFormat::RGB888; break;
    case PelPixelFormat_RGB565: m_format = PixelFormat::RGB565; break;
    default: break;
  }
  return true;
}

void Texture2D::doLoad() {
  ResourceStream* stream = ResourcesManager::LoadFile(m_loadPath.c_str());
  if (!stream) return;
  PelImage* image = decodeImageOfKind(stream, m_loadPath);
  delete stream;
  if (!image) return;
  // The header described the file; the upload follows what was decoded (a palette with
  // transparency decodes with an alpha channel, for one).
  initWithPelImage(image);
  image->release();
  m_loadOnDraw = true;
}

TextureCache::TextureCache() { PelImageLoaderModule::Init(); }

TextureCache::~TextureCache() {
  PelImageLoaderModule::Shutdown();
  m_textures.clear();
}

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

}  // namespace eng
