/*
 * Keeps one shared, counted list of image loaders and finds the one that fits a path. Both
 * path-based calls go through withLoader, which opens the file, has the loader test it and passes
 * the stream to a small callback. decodeImageOfKind stands apart: it works on a stream already
 * open and needs no Init.
 */
#include "image/PelImageLoader.h"

#include <algorithm>
#include <cctype>
#include <string>
#include "ResourcesManager/ResourcesManager.h"
#include "image/PelImageLoaderJPG.h"
#include "image/PelImageLoaderPNG.h"
#include "image/PelImageLoaderTIF.h"

eng::Array* PelImageLoaderModule::m_pLoaders = nullptr;
int PelImageLoaderModule::m_users = 0;

bool PelImageLoader::hasExt(const char* name, const char* ext) {
  if (!name || !ext) return false;
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Matches anywhere in the name, so ".tif" also accepts "a.tiff"; ext itself must be lower case.
  return lower.find(ext) != std::string::npos;
}

namespace {

void addLoader(eng::Array* loaders, PelImageLoader* loader) {
  if (!loader) return;
  loaders->addObject(loader);
  // Gives up the creation reference, leaving the array to keep the loader alive.
  loader->release();
}

// Runs step on the first loader whose extension and signature both accept the path.
template <class Step>
bool withLoader(const char* path, Step step) {
  if (!PelImageLoaderModule::m_pLoaders || !path) return false;
  for (eng::Object* object : *PelImageLoaderModule::m_pLoaders) {
    auto* loader = static_cast<PelImageLoader*>(object);
    if (!loader->isLoadableFileExt(path)) continue;
    // Opened afresh for each candidate, so bytes consumed by one loader's signature test are not
    // missing for the next; owner releases the stream on every way out.
    ResourceStream* stream = ResourcesManager::LoadFile(path);
    if (!stream) continue;
    CResourceRelease owner(stream);
    if (!loader->isLoadableFileFormat(stream)) continue;
    // The step's own result is not looked at: a failed decode still ends the search.
    step(loader, stream);
    return true;
  }
  return false;
}

}  // namespace

PelImage* decodeImageOfKind(ResourceStream* stream, const std::string& name) {
  if (!stream) return nullptr;
  if (name.find(".png") != std::string::npos) return PelImageLoaderPNG().loadImage(stream);
  if (name.find(".jpg") != std::string::npos || name.find(".jpeg") != std::string::npos)
    return PelImageLoaderJPG().loadImage(stream);
  if (name.find(".tif") != std::string::npos) return PelImageLoaderTIF().loadImage(stream);
  return nullptr;
}

void PelImageLoaderModule::Init() {
  // The user is counted even on this early return, so its Shutdown balances.
  if (m_users++ > 0 && m_pLoaders) return;
  if (!m_pLoaders) m_pLoaders = new eng::Array();
  addLoader(m_pLoaders, createImageLoaderPNG());
  addLoader(m_pLoaders, createImageLoaderJPG());
  addLoader(m_pLoaders, createImageLoaderTIF());
}

void PelImageLoaderModule::Shutdown() {
  // With two users the first call drops the count to 1 and stops here; a surplus call at 0 falls
  // through and finds nothing to release.
  if (m_users > 0 && --m_users > 0) return;
  m_users = 0;
  if (m_pLoaders) m_pLoaders->release();
  m_pLoaders = nullptr;
}

PelImage* PelImageLoaderModule::loadImage(const char* path) {
  PelImage* image = nullptr;
  withLoader(path, [&](PelImageLoader* loader, ResourceStream* stream) { image = loader->loadImage(stream); });
  return image;
}

bool PelImageLoaderModule::loadImageInfo(const char* path, PelImageInfo& info) {
  bool ok = false;
  withLoader(path, [&](PelImageLoader* loader, ResourceStream* stream) { ok = loader->loadImageInfo(stream, info); });
  return ok;
}
