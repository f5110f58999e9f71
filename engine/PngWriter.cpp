/*
 * Checks that the buffer fits the stated size, then hands it to libpng's simplified write API in
 * one call.
 */
#include "engine/PngWriter.h"
#include <png.h>
#include <cstring>
#include "engine/Log.h"

namespace eng {

bool writePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  // The cast makes the product a size_t, so large dimensions do not overflow int; a 2 by 3 image
  // needs 24 bytes.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    eng::logError("png: %dx%d does not match %zu bytes of pixels", width, height, rgba.size());
    return false;
  }
  // The simplified API reports errors through the image instead of a long jump.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  // The zero stride tells libpng that the rows are packed without gaps.
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) {
    eng::logError("png: cannot write %s: %s", path.c_str(), image.message);
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace eng
