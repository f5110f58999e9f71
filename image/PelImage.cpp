/*
 * Stores a block of pixels and reads or writes single ones, passing through 32-bit words with
 * alpha in the top byte for the 16- and 32-bit formats. A new image takes one path: create calls
 * Init, which checks the size and then adopts the caller's buffer or allocates one. The row length
 * set there is what both pixel accessors rely on to find their bytes.
 */
#include "image/PelImage.h"

#include <cstring>
#include <new>
#include "PelMemory/PelMemoryAllocator.h"

// Keeps the top 5, 6 and 5 bits of red, green and blue and drops alpha: 0xFF336699 gives 0x3000 |
// 0x320 | 0x13 = 0x3333.
uint16_t A8R8G8B8toR5G6B5(uint32_t w) {
  return static_cast<uint16_t>(((w & 0xF80000u) >> 8) | ((w & 0xFC00u) >> 5) | ((w & 0xF8u) >> 3));
}

uint32_t R5G6B5toA8R8G8B8(uint16_t v) {
  uint32_t value = v;
  return 0xFF000000u | ((value & 0xF800u) << 8) | ((value & 0x7E0u) << 5) | ((value & 0x1Fu) << 3);
}

uint32_t PixelBlend32(uint32_t dst, uint32_t src) {
  uint32_t a = src >> 24;
  if (a == 0) return dst;
  if (a == 255) return src;
  // Stretches alpha so that a shift by 8 can stand in for dividing by 255: 128 becomes 129, and a
  // channel going from 100 to 200 ends at 100 + (129 * 100 >> 8) = 150.
  uint32_t k = a + (a >> 7);
  uint32_t rb = ((k * ((src & 0xFF00FFu) - (dst & 0xFF00FFu))) >> 8) + (dst & 0xFF00FFu);
  uint32_t g = ((k * ((src & 0xFF00u) - (dst & 0xFF00u))) >> 8) + (dst & 0xFF00u);
  return (src & 0xFF000000u) | (rb & 0xFF00FFu) | (g & 0xFF00u);
}

bool PelImage::sizeAllowed(int64_t w, int64_t h, int64_t bpp) {
  if (w < 0 || h < 0 || bpp < 0 || w > kMaxSide || h > kMaxSide) return false;
  // The byte cap bites before the side cap: 8192 x 8192 at 4 bytes is exactly 256 MiB and passes,
  // 16384 x 16384 at 4 does not.
  return static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * static_cast<uint64_t>(bpp) <= kMaxBytes;
}

PelImage* PelImage::create(PelPixelFormat format, int width, int height, void* data, bool ownsData) {
  PelImage* image = new (std::nothrow) PelImage();
  if (!image) return nullptr;
  if (!image->Init(format, width, height, data, ownsData)) {
    // With a caller's buffer only the size check can fail, and that comes before adoption, so the
    // buffer is still the caller's to free.
    image->release();
    return nullptr;
  }
  return image;
}

PelImage::~PelImage() {
  if (ownsData && data) PelMemoryAllocator::Free(data);
}

bool PelImage::Init(PelPixelFormat newFormat, int newWidth, int newHeight, void* newData, bool owns) {
  int bpp = getBitsPerPixelFromFormat(newFormat) / 8;
  // Checked before anything changes, so a refused size leaves the current pixels in place.
  if (!sizeAllowed(newWidth, newHeight, bpp)) return false;
  if (ownsData && data) PelMemoryAllocator::Free(data);
  data = nullptr;
  ownsData = false;
  format = newFormat;
  bytesPerPixel = bpp;
  pitch = static_cast<uint32_t>(newWidth) * static_cast<uint32_t>(bpp);
  width = newWidth;
  height = newHeight;
  if (newData) {
    // The buffer's length is not checked: it must hold pitch * height bytes, and come from
    // PelMemoryAllocator if owned.
    data = static_cast<uint8_t*>(newData);
    ownsData = owns;
    return true;
  }
  uint32_t bytes = pitch * static_cast<uint32_t>(newHeight);
  // A zero-byte image still gets a block of its own, so "no data" always means failure.
  data = static_cast<uint8_t*>(PelMemoryAllocator::Allocate(bytes ? bytes : 1));
  ownsData = true;
  return data != nullptr;
}

int PelImage::getBitsPerPixelFromFormat(PelPixelFormat format) {
  switch (format) {
    case PelPixelFormat_RGBA8888: return 32;
    case PelPixelFormat_RGB888: return 24;
    case PelPixelFormat_RGB565: return 16;
    default: return 0;
  }
}

void PelImage::setPixel(int x, int y, PelColor c, bool blend) {
  if (!inside(x, y)) return;
  uint8_t* at = data + static_cast<size_t>(y) * pitch;
  uint32_t word = uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
  switch (format) {
    case PelPixelFormat_RGB888:
      at += static_cast<size_t>(x) * 3;
      at[0] = c.r, at[1] = c.g, at[2] = c.b;
      break;
    case PelPixelFormat_RGB565: {
      uint16_t v = A8R8G8B8toR5G6B5(word);
      std::memcpy(at + static_cast<size_t>(x) * 2, &v, 2);
      break;
    }
    case PelPixelFormat_RGBA8888: {
      at += static_cast<size_t>(x) * 4;
      // Only this format blends; the other two overwrite whatever blend says.
      if (blend) {
        uint32_t old;
        std::memcpy(&old, at, 4);
        word = PixelBlend32(old, word);
      }
      std::memcpy(at, &word, 4);
      break;
    }
    default: break;
  }
}

PelColor PelImage::getPixel(int x, int y) const {
  PelColor c;
  if (!inside(x, y)) return c;
  // Counts whole pixels instead of using pitch, which works only while rows have no padding.
  size_t index = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
  uint32_t word;
  switch (format) {
    case PelPixelFormat_RGB888: {
      const uint8_t* at = data + index * 3;
      c.r = at[0], c.g = at[1], c.b = at[2], c.a = 255;
      return c;
    }
    case PelPixelFormat_RGB565: {
      uint16_t v;
      std::memcpy(&v, data + index * 2, 2);
      word = R5G6B5toA8R8G8B8(v);
      break;
    }
    case PelPixelFormat_RGBA8888: std::memcpy(&word, data + index * 4, 4); break;
    default: return c;
  }
  c.r = uint8_t(word >> 16), c.g = uint8_t(word >> 8), c.b = uint8_t(word), c.a = uint8_t(word >> 24);
  return c;
}
