// The engine's in-memory image: RGBA pixels, 8 bits a channel, rows from the top. It wraps
// raw pixels (the glyph atlas, read-back frames) and saves them as PNG; decoding image files
// is the image loaders' job, not this class's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "engine/Object.h"

namespace eng {

class Image : public Object {
public:
  // Copies width x height RGBA pixels; false when the sizes and the length disagree or the
  // depth is not 8 bits a channel.
  bool initWithRawData(const uint8_t* data, size_t length, int width, int height, int bitsPerComponent = 8,
                       bool premultiplied = false);
  const uint8_t* getData() const { return m_pixels.data(); }
  size_t getDataLen() const { return m_pixels.size(); }
  int getWidth() const { return m_width; }
  int getHeight() const { return m_height; }
  int getBitsPerComponent() const { return 8; }
  bool hasAlpha() const { return true; }
  bool isPremultipliedAlpha() const { return m_premultiplied; }
  bool saveToFile(const std::string& path) const;

private:
  std::vector<uint8_t> m_pixels;
  int m_width = 0, m_height = 0;
  bool m_premultiplied = false;
};

}  // namespace eng
