// libtiff reads through client procedures over the stream's bytes, so a file never leaves the
// resource facade; its errors come back as return values (no jump), reported per file.
#include "image/PelImageLoaderTIF.h"

#include <tiffio.h>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "PelMemory/PelMemoryAllocator.h"
#include "ResourcesManager/ResourcesManager.h"
#include "support/Log.h"

namespace {

// The stream's bytes and a read position: what the client procedures see.
struct TiffSource {
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  uint64_t position = 0;
  bool quiet = false;
};

tmsize_t readProc(thandle_t handle, void* out, tmsize_t count) {
  auto* source = static_cast<TiffSource*>(handle);
  if (count < 0 || source->position > source->size) return -1;
  uint64_t n = std::min<uint64_t>(uint64_t(count), source->size - source->position);
  std::memcpy(out, source->data + source->position, n);
  source->position += n;
  return tmsize_t(n);
}

tmsize_t writeProc(thandle_t, void*, tmsize_t) { return -1; }

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
  auto* source = static_cast<TiffSource*>(handle);
  uint64_t base = whence == SEEK_CUR ? source->position : whence == SEEK_END ? source->size : 0;
  // libtiff passes negative moves as wrapped unsigned offsets.
  uint64_t target = base + offset;
  if (target > source->size) return toff_t(-1);
  source->position = target;
  return target;
}

int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t handle) { return static_cast<TiffSource*>(handle)->size; }
int mapProc(thandle_t, void**, toff_t*) { return 0; }
void unmapProc(thandle_t, void*, toff_t) {}

int onError(TIFF*, void* user, const char* module, const char* format, va_list args) {
  if (static_cast<TiffSource*>(user)->quiet) return 1;
  char text[256];
  std::vsnprintf(text, sizeof text, format, args);
  Dov::XLogError("TIFF: %s%s%s", module ? module : "", module ? ": " : "", text);
  return 1;
}

int onWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

bool hasData(ResourceStream* stream) { return stream && stream->getSize() > 0 && stream->data(); }

// Opens the stream's first image; null when libtiff refuses the header.
TIFF* openTiff(TiffSource* source, ResourceStream* stream) {
  source->data = static_cast<const uint8_t*>(stream->data());
  source->size = stream->getSize();
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  // No single buffer of libtiff's (a strip, a tile, a tag array) beyond the image cap.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(PelImage::kMaxBytes));
  TIFFOpenOptionsSetErrorHandlerExtR(options, onError, source);
  TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, source);
  TIFF* tiff = TIFFClientOpenExt("stream", "rm", source, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc,
                                 unmapProc, options);
  TIFFOpenOptionsFree(options);
  return tiff;
}

bool hasAlpha(TIFF* tiff) {
  uint16_t count = 0;
  uint16_t* kinds = nullptr;
  if (!TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds)) return false;
  for (uint16_t i = 0; i < count; ++i)
    if (kinds[i] == EXTRASAMPLE_ASSOCALPHA || kinds[i] == EXTRASAMPLE_UNASSALPHA) return true;
  return false;
}

bool sizeOf(TIFF* tiff, uint32_t* width, uint32_t* height) {
  return TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, width) && TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, height) &&
         PelImage::sizeAllowed(*width, *height, 4);
}

// The RGBA interface packs each pixel as one word with red in the low byte: on this
// little-endian machine the bytes are R, G, B, A, the image's own order. A file without alpha is
// packed down to RGB in the same buffer, so the decode never holds more than the RGBA raster.
PelImage* decode(TIFF* tiff) {
  uint32_t width = 0, height = 0;
  char why[1024];
  if (!sizeOf(tiff, &width, &height) || !TIFFRGBAImageOK(tiff, why)) return nullptr;
  const uint64_t pixels = uint64_t(width) * height;
  auto* raster = static_cast<uint8_t*>(PelMemoryAllocator::Allocate(size_t(pixels ? pixels * 4 : 1)));
  if (!raster) return nullptr;
  if (!TIFFReadRGBAImageOriented(tiff, width, height, reinterpret_cast<uint32_t*>(raster), ORIENTATION_TOPLEFT, 1)) {
    PelMemoryAllocator::Free(raster);
    return nullptr;
  }
  const bool alpha = hasAlpha(tiff);
  if (!alpha)
    for (uint64_t i = 0; i < pixels; ++i)
      for (int c = 0; c < 3; ++c) raster[i * 3 + c] = raster[i * 4 + c];
  PelImage* image = PelImage::create(alpha ? PelPixelFormat_RGBA8888 : PelPixelFormat_RGB888, int(width), int(height),
                                     raster, true);
  if (!image) {
    PelMemoryAllocator::Free(raster);
    return nullptr;
  }
  image->setHasAlpha(alpha);
  image->setPreMulti(alpha);  // the RGBA interface premultiplies unassociated alpha
  return image;
}

}  // namespace

bool PelImageLoaderTIF::isLoadableFileExt(const char* name) { return hasExt(name, ".tif"); }

bool PelImageLoaderTIF::isLoadableFileFormat(ResourceStream* stream) {
  if (!hasData(stream) || stream->getSize() < 8) return false;
  const auto* head = static_cast<const uint8_t*>(stream->data());
  // Little- or big-endian, classic (42) or big (43) TIFF.
  const bool little = head[0] == 'I' && head[1] == 'I' && head[3] == 0 && (head[2] == 42 || head[2] == 43);
  const bool big = head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43);
  return little || big;
}

PelImage* PelImageLoaderTIF::loadImage(ResourceStream* stream) {
  if (!hasData(stream)) return nullptr;
  TiffSource source;
  TIFF* tiff = openTiff(&source, stream);
  if (!tiff) return nullptr;
  PelImage* image = decode(tiff);
  TIFFClose(tiff);
  return image;
}

bool PelImageLoaderTIF::loadImageInfo(ResourceStream* stream, PelImageInfo& info) {
  if (!hasData(stream)) return false;
  TiffSource source;
  source.quiet = true;
  TIFF* tiff = openTiff(&source, stream);
  if (!tiff) return false;
  uint32_t width = 0, height = 0;
  const bool ok = sizeOf(tiff, &width, &height);
  if (ok) {
    info.width = int32_t(width);
    info.height = int32_t(height);
    info.format = hasAlpha(tiff) ? PelPixelFormat_RGBA8888 : PelPixelFormat_RGB888;
  }
  TIFFClose(tiff);
  return ok;
}

PelImageLoader* createImageLoaderTIF() { return new PelImageLoaderTIF(); }
