// TIFF files through libtiff, read from the stream's memory; decoded to RGB, or to RGBA
// (premultiplied, as libtiff's RGBA interface gives it) when the file has an alpha channel.
#pragma once
#include "image/PelImageLoader.h"

class PelImageLoaderTIF : public PelImageLoader {
public:
  bool isLoadableFileExt(const char* name) override;
  bool isLoadableFileFormat(ResourceStream* stream) override;
  PelImage* loadImage(ResourceStream* stream) override;
  bool loadImageInfo(ResourceStream* stream, PelImageInfo& info) override;
};

PelImageLoader* createImageLoaderTIF();
