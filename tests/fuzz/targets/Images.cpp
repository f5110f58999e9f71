// PNG, JPEG and TIFF files through the image loaders: the first byte picks the loader, the rest
// is the file; its header, then the whole image, then a few pixels.
#include <png.h>
#include <tiffio.h>
#include "fixtures/ImageFiles.h"
#include "fixtures/MemoryResources.h"
#include "fuzz/FuzzTarget.h"
#include "image/PelImageLoaderJPG.h"
#include "image/PelImageLoaderPNG.h"
#include "image/PelImageLoaderTIF.h"

namespace {

// Builds well-formed sample images of varied colour types, depths and compressions as starting
// inputs, and runs an input through one of three decoders. The header read and the full decode
// share one in-memory stream, so it is rewound between them. A failed header read does not stop
// the full decode, and pixels are read only from an image that came back non-null.
zorfuzz::Seeds seeds() {
  zortest::JpegShape gray;
  gray.gray = true;
  zortest::JpegShape progressive;
  progressive.progressive = true;
  progressive.jfif = false;
  return {
      std::string(1, '\0') + zortest::writePng(zortest::PngShape{PNG_COLOR_TYPE_PALETTE, 4, false, true, 5, 3}),
      std::string(1, '\0') + zortest::writePng(zortest::PngShape{PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false, 9, 4}),
      std::string(1, '\0') + zortest::writePng(zortest::PngShape{PNG_COLOR_TYPE_GRAY, 2, false, true, 6, 6}),
      std::string(1, '\1') + zortest::writeJpeg(zortest::JpegShape(), zortest::jpegPattern(zortest::JpegShape())),
      std::string(1, '\1') + zortest::writeJpeg(gray, zortest::jpegPattern(gray)),
      std::string(1, '\1') + zortest::writeJpeg(progressive, zortest::jpegPattern(progressive)),
      std::string(1, '\2') + zortest::writeTiff({}),
      std::string(1, '\2') + zortest::writeTiff({5, 3, 1, 16, COMPRESSION_LZW}),
      std::string(1, '\2') + zortest::writeTiff({20, 18, 4, 8, COMPRESSION_ADOBE_DEFLATE, true, true}),
      std::string(1, '\2') + zortest::writeTiff({7, 5, 3, 8, COMPRESSION_PACKBITS}),
  };
}

void one(const uint8_t* data, size_t size) {
  // An empty input has no selector byte, and size - 1 below would wrap around.
  if (size == 0) return;
  PelImageLoaderPNG png;
  PelImageLoaderJPG jpeg;
  PelImageLoaderTIF tiff;
  PelImageLoader* const loaders[] = {&png, &jpeg, &tiff};
  // The remainder maps any byte to a loader: 0, 1 and 2 in the seeds give PNG, JPEG and TIFF, and
  // 5 gives TIFF too.
  PelImageLoader* loader = loaders[data[0] % 3];
  zortest::MemoryStream stream(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  PelImageInfo info;
  loader->loadImageInfo(&stream, info);
  stream.seek(0, 0);
  if (PelImage* image = loader->loadImage(&stream)) {
    image->getPixel(0, 0);
    image->getPixel(image->getWidht() - 1, image->getHeight() - 1);
    // Outside the image on both axes: x equals the width and y is negative.
    image->getPixel(image->getWidht(), -1);
    image->release();
  }
}

}  // namespace

ZOR_FUZZ_TARGET(Images, seeds, one)
