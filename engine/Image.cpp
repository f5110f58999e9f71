/*
 * Checks and copies raw RGBA pixels, and hands the copy to the PNG writer on saving.
 */
#include "engine/Image.h"
#include "engine/PngWriter.h"
#include "engine/Log.h"

namespace eng {

bool Image::initWithRawData(const uint8_t* data, size_t length, int width, int height, int bitsPerComponent,
                            bool premultiplied) {
  // A 2x3 image must bring 24 bytes. A refused call returns before the first assignment, so the
  // earlier picture stays.
  if (!data || width <= 0 || height <= 0 || bitsPerComponent != 8 ||
      length != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    eng::logError("image: %dx%d at %d bits does not match %zu bytes", width, height, bitsPerComponent, length);
    return false;
  }
  m_pixels.assign(data, data + length);
  m_width = width;
  m_height = height;
  m_premultiplied = premultiplied;
  return true;
}

bool Image::saveToFile(const std::string& path) const { return writePNG(path, m_width, m_height, m_pixels); }

}  // namespace eng
