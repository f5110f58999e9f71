// The plain in-memory image the image loaders decode into, and the pixel helpers the texture
// code uses. Rows run from the top, each directly after the previous one.
#pragma once
#include <cstdint>
#include "engine/Object.h"

enum PelPixelFormat {
  PelPixelFormat_RGBA8888 = 1,
  PelPixelFormat_RGB888 = 2,
  PelPixelFormat_RGB565 = 3,
  PelPixelFormat_Gray = 5,
};

struct PelImageInfo {
  int32_t width = 0;
  int32_t height = 0;
  PelPixelFormat format = static_cast<PelPixelFormat>(0);
};

// One four-byte colour in the order r, g, b, a.
struct PelColor {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

uint16_t A8R8G8B8toR5G6B5(uint32_t word);
uint32_t R5G6B5toA8R8G8B8(uint16_t value);
uint32_t PixelBlend32(uint32_t dst, uint32_t src);

class PelImage : public eng::Object {
public:
  // Decoded images are refused above this many pixels a side or bytes in all, before any
  // allocation: a file's header is outside input.
  static constexpr int32_t kMaxSide = 16384;
  static constexpr uint64_t kMaxBytes = 256ull << 20;
  // True when width x height pixels of this many bytes each are within the caps.
  static bool sizeAllowed(int64_t width, int64_t height, int64_t bytesPerPixel);

  // One reference for the caller; null when the size is refused or allocation fails.
  static PelImage* create(PelPixelFormat format, int width, int height, void* data, bool ownsData);
  ~PelImage() override;

  // False when the size is negative, beyond the caps or cannot be allocated.
  bool Init(PelPixelFormat format, int width, int height, void* data, bool ownsData);
  static int getBitsPerPixelFromFormat(PelPixelFormat format);

  uint8_t* getData() const { return data; }
  uint32_t getDataSizeInBytes() const { return pitch * static_cast<uint32_t>(height); }
  int getWidht() const { return width; }
  int getHeight() const { return height; }
  PelPixelFormat getFormat() const { return format; }
  int getBytesPerPixel() const { return bytesPerPixel; }
  int getPitch() const { return pitch; }
  bool IsPreMulti() const { return preMulti; }
  bool IsHasAlpha() const { return hasAlpha; }
  void setPreMulti(bool value) { preMulti = value; }
  void setHasAlpha(bool value) { hasAlpha = value; }

  // Outside the image both do nothing (getPixel answers 0, 0, 0, 0).
  void setPixel(int x, int y, PelColor colour, bool blend);
  PelColor getPixel(int x, int y) const;

private:
  bool inside(int x, int y) const { return data && x >= 0 && y >= 0 && x < width && y < height; }

  uint8_t* data = nullptr;
  PelPixelFormat format = PelPixelFormat_RGBA8888;
  uint32_t pitch = 0;
  int32_t bytesPerPixel = 0;
  int32_t width = 0, height = 0;
  bool ownsData = false;
  bool preMulti = false;
  bool hasAlpha = false;
};
