// JPEG files through libjpeg's memory source; always decoded to RGB (grayscale included).
#pragma once
#include "image/PelImageLoader.h"

class PelImageLoaderJPG : public PelImageLoader {
public:
  bool isLoadableFileExt(const char* name) override;
  bool isLoadableFileFormat(ResourceStream* stream) override;
  PelImage* loadImage(ResourceStream* stream) override;
  bool loadImageInfo(ResourceStream* stream, PelImageInfo& info) override;
};

PelImageLoader* createImageLoaderJPG();
