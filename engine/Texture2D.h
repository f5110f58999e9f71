// A GL texture made from raw pixels in one of four formats. Initialising again replaces the
// pixels in place: the object and its GL name stay, so everything drawing with it sees the
// new pixels (the glyph atlas grows this way). The GL name is 0 while the texture has no
// pixels on the GPU: before the first upload, without a drawing context, or after the
// context went. Sizes are in pixels; the content size in points follows the director's
// content scale factor.
#pragma once
#include <cstddef>
#include "engine/Geometry.h"
#include <string>
#include "engine/Object.h"

class PelImage;
struct PelImageInfo;

namespace eng {

class GLProgram;

// GL's rows start at multiples of the unpack alignment; packed rows need an alignment that
// divides the row length, or GL reads past each row (and past the end of the data).
int unpackAlignment(size_t rowBytes);
class Image;

enum class PixelFormat { RGBA8888 = 0, RGB888 = 1, RGB565 = 2, A8 = 3 };

class Texture2D : public Object {
public:
  Texture2D();
  ~Texture2D() override;

  static unsigned bitsPerPixel(PixelFormat format);
  // Bytes one upload reads: rows packed with no padding.
  static size_t dataSize(PixelFormat format, unsigned pixelsWide, unsigned pixelsHigh);
  // The format images with an alpha channel are uploaded in (RGBA8888 unless changed).
  static void setDefaultAlphaPixelFormat(PixelFormat format);
  static PixelFormat defaultAlphaPixelFormat();

  // Uploads pixelsWide x pixelsHigh pixels from data (rows from the top, packed), of which
  // dataLength bytes may be read; null data leaves the pixels undefined. Refused (false, the
  // texture unchanged) for an empty size, too few bytes, or a side above GL's limit.
  bool initWithData(const void* data, size_t dataLength, PixelFormat format, unsigned pixelsWide,
                    unsigned pixelsHigh, const Size& contentSizeInPixels);
  // RGBA images go up in the default alpha format (converted), premultiplied as the image is.
  bool initWithImage(Image* image);

  // Uploads a decoded image in its own format and size; false for a null image or a refused
  // upload.
  bool initWithPelImage(PelImage* image);
  // Describes a texture of info's size and format that loads path at its first draw; no GL
  // texture yet. Always true.
  bool intiWithImageInfo(const std::string& path, const PelImageInfo& info);
  // True when the texture can be drawn now, loading it first when it waits for its first draw.
  // A file that is missing or does not decode is tried again at every draw.
  bool checkTextrue();
  void doLoad();
  const std::string& getLoadPath() const { return m_loadPath; }
  bool isLoadOnDraw() const { return m_loadOnDraw; }

  unsigned getName() const { return m_name; }
  PixelFormat getPixelFormat() const { return m_format; }
  unsigned getPixelsWide() const { return m_pixelsWide; }
  unsigned getPixelsHigh() const { return m_pixelsHigh; }
  const Size& getContentSizeInPixels() const { return m_contentSizeInPixels; }
  Size getContentSize() const;  // points
  // Texture coordinates of the content's far edges.
  float getMaxS() const { return m_maxS; }
  float getMaxT() const { return m_maxT; }
  bool hasPremultipliedAlpha() const { return m_premultiplied; }
  void setPremultipliedAlpha(bool premultiplied) { m_premultiplied = premultiplied; }

  // Nearest-neighbour (alias) or linear (antialias) sampling, no mipmaps.
  void setAliasTexParameters();
  void setAntiAliasTexParameters();
  bool isAntiAliased() const { return m_antialias; }

  // The program that draws it (A8 textures get the tinting one); one reference kept.
  GLProgram* getShaderProgram() const { return m_program; }
  void setShaderProgram(GLProgram* program);

  // The drawing context is going: every texture drops its GL name.
  static void loseAll();
  static unsigned liveCount();

private:
  void applyFilter();

  unsigned m_name = 0;
  PixelFormat m_format = PixelFormat::RGBA8888;
  unsigned m_pixelsWide = 0, m_pixelsHigh = 0;
  Size m_contentSizeInPixels;
  float m_maxS = 0, m_maxT = 0;
  bool m_premultiplied = false;
  bool m_antialias = true;
  GLProgram* m_program = nullptr;
  std::string m_loadPath;
  bool m_loadOnDraw = false;
};

}  // namespace eng
