// PNG files through libpng: every colour type and depth becomes 8-bit RGB or RGBA.
#pragma once
#include "image/PelImageLoader.h"

class PelImageLoaderPNG : public PelImageLoader {
public:
  bool isLoadableFileExt(const char* name) override;
  bool isLoadableFileFormat(ResourceStream* stream) override;
  PelImage* loadImage(ResourceStream* stream) override;
  bool loadImageInfo(ResourceStream* stream, PelImageInfo& info) override;
};

PelImageLoader* createImageLoaderPNG();
