// Image loaders and the registry the texture cache and the hashed texture manager share.
// The extension picks the candidate loaders, the file's signature confirms one; the first
// confirmed loader's answer is final.
#pragma once
#include <string>
#include "engine/Array.h"
#include "image/PelImage.h"

class ResourceStream;

class PelImageLoader : public eng::Object {
public:
  // True when the lower-cased name contains ext anywhere.
  static bool hasExt(const char* name, const char* ext);

  virtual bool isLoadableFileExt(const char* name) = 0;
  virtual bool isLoadableFileFormat(ResourceStream* stream) = 0;
  // One reference for the caller, or null. The stream stays the caller's.
  virtual PelImage* loadImage(ResourceStream* stream) = 0;
  virtual bool loadImageInfo(ResourceStream* stream, PelImageInfo& info) = 0;
};

// Decodes a whole stream by the file kind its name states (".png", else ".jpg" or ".jpeg",
// else ".tif" or ".tiff"), with no signature test: the engine's decoder rule for the
// script-facing and lazy loads. Other kinds are not decoded.
PelImage* decodeImageOfKind(ResourceStream* stream, const std::string& name);

class PelImageLoaderModule {
public:
  // Counted: every Init is matched by one Shutdown, and the loaders stay until the last one,
  // so one owner's shutdown does not leave another owner without loaders.
  static void Init();
  static void Shutdown();
  static PelImage* loadImage(const char* path);
  static bool loadImageInfo(const char* path, PelImageInfo& info);

  static eng::Array* m_pLoaders;

private:
  static int m_users;
};
