/*
 * Uploads pixels to OpenGL ES 2 textures and keeps the size, format and shader that go with them.
 * An image enters through initWithImage, which converts it unless the default format is RGBA8888,
 * and passes to initWithData, which checks, uploads and then records the new state. Without a
 * ready renderer that state is still recorded, but no GL name is made. Each texture sits in one
 * shared set from constructor to destructor, so loseAll can drop every GL name; checkTextrue then
 * reloads textures that have a path and load on draw.
 */
#include "engine/Texture2D.h"
#include <GLES2/gl2.h>
#include <cstring>
#include <set>
#include <vector>
#include "engine/Director.h"
#include "engine/GLProgram.h"
#include "engine/GLStateCache.h"
#include "engine/Image.h"
#include "engine/Renderer.h"
#include "engine/ShaderCache.h"
#include "engine/Log.h"

namespace eng {

namespace {

PixelFormat g_defaultAlphaFormat = PixelFormat::RGBA8888;

std::set<Texture2D*>& live() {
  // Never deleted, so a texture destroyed during program exit still finds the set to erase itself
  // from.
  static std::set<Texture2D*>* textures = new std::set<Texture2D*>;
  return *textures;
}

struct GLFormat {
  GLenum format;
  GLenum type;
};

GLFormat glFormat(PixelFormat f) {
  switch (f) {
    case PixelFormat::RGB888: return {GL_RGB, GL_UNSIGNED_BYTE};
    case PixelFormat::RGB565: return {GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case PixelFormat::A8: return {GL_ALPHA, GL_UNSIGNED_BYTE};
    case PixelFormat::RGBA8888: break;
  }
  return {GL_RGBA, GL_UNSIGNED_BYTE};
}

std::vector<uint8_t> convertRGBA(const uint8_t* rgba, size_t pixels, PixelFormat to) {
  std::vector<uint8_t> out(pixels * Texture2D::bitsPerPixel(to) / 8);
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* p = rgba + i * 4;
    switch (to) {
      case PixelFormat::RGB888:
        out[i * 3] = p[0];
        out[i * 3 + 1] = p[1];
        out[i * 3 + 2] = p[2];
        break;
      case PixelFormat::RGB565: {
        // Keeps the top 5, 6 and 5 bits: (255, 128, 0) gives 31 << 11 | 32 << 5 | 0 = 0xFC00. The
        // copy keeps the host's byte order, which GL expects for this type.
        uint16_t v = static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
        std::memcpy(&out[i * 2], &v, 2);
        break;
      }
      case PixelFormat::A8: out[i] = p[3]; break;
      case PixelFormat::RGBA8888: std::memcpy(&out[i * 4], p, 4); break;
    }
  }
  return out;
}

}  // namespace

Texture2D::Texture2D() { live().insert(this); }

Texture2D::~Texture2D() {
  live().erase(this);
  glstate::deleteTexture(m_name);
  if (m_program) m_program->release();
}

unsigned Texture2D::bitsPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::RGB888: return 24;
    case PixelFormat::RGB565: return 16;
    case PixelFormat::A8: return 8;
    case PixelFormat::RGBA8888: break;
  }
  return 32;
}

size_t Texture2D::dataSize(PixelFormat format, unsigned pixelsWide, unsigned pixelsHigh) {
  // Widened before multiplying, so that large sides do not wrap in 32 bits.
  return static_cast<size_t>(pixelsWide) * pixelsHigh * (bitsPerPixel(format) / 8);
}

// Affects later initWithImage calls only; textures already made keep their format.
void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { g_defaultAlphaFormat = format; }
PixelFormat Texture2D::defaultAlphaPixelFormat() { return g_defaultAlphaFormat; }

// The largest alignment GL accepts that adds no padding to tightly packed rows. An RGB888 row of 5
// pixels has 15 bytes and gives 1; under GL's default of 4, each row would be read as 16 bytes.
int unpackAlignment(size_t rowBytes) {
  if (rowBytes % 8 == 0) return 8;
  if (rowBytes % 4 == 0) return 4;
  if (rowBytes % 2 == 0) return 2;
  return 1;
}

bool Texture2D::initWithData(const void* data, size_t dataLength, PixelFormat format, unsigned pixelsWide,
                             unsigned pixelsHigh, const Size& contentSizeInPixels) {
  if (pixelsWide == 0 || pixelsHigh == 0) {
    eng::logError("texture: refused an empty size %ux%u", pixelsWide, pixelsHigh);
    return false;
  }
  size_t need = dataSize(format, pixelsWide, pixelsHigh);
  // Null data passes whatever its length: GL then allocates the storage without filling it.
  if (data && dataLength < need) {
    eng::logError("texture: %ux%u needs %zu bytes, given %zu", pixelsWide, pixelsHigh, need, dataLength);
    return false;
  }
  if (Renderer::isReady()) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (pixelsWide > static_cast<unsigned>(maxSize) || pixelsHigh > static_cast<unsigned>(maxSize)) {
      eng::logError("texture: %ux%u is above the GL limit of %d", pixelsWide, pixelsHigh, maxSize);
      return false;
    }
    GLFormat gl = glFormat(format);
    if (!m_name) glGenTextures(1, &m_name);
    glstate::bindTexture2D(m_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment(need / pixelsHigh));
    // Clears errors left by earlier GL calls, so that the check below reports this upload alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(gl.format), static_cast<GLsizei>(pixelsWide),
                 static_cast<GLsizei>(pixelsHigh), 0, gl.format, gl.type, data);
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
      eng::logError("texture: upload of %ux%u failed (0x%x)", pixelsWide, pixelsHigh, err);
      // The name goes even if an earlier init made it, while size and format keep their previous
      // values.
      glstate::deleteTexture(m_name);
      m_name = 0;
      return false;
    }
    // NPOT textures in GLES 2 need clamping and no mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    applyFilter();
  }
  m_format = format;
  m_pixelsWide = pixelsWide;
  m_pixelsHigh = pixelsHigh;
  m_contentSizeInPixels = contentSizeInPixels;
  // The share of the texture the content covers: 100 pixels of content in a width of 128 give
  // 0.78125.
  m_maxS = contentSizeInPixels.width / static_cast<float>(pixelsWide);
  m_maxT = contentSizeInPixels.height / static_cast<float>(pixelsHigh);
  // Raw data counts as not premultiplied; initWithImage sets its image's own value after this
  // returns.
  m_premultiplied = false;
  GLProgram* program = ShaderCache::shared()->programForKey(
      format == PixelFormat::A8 ? kShaderPositionTextureA8Color : kShaderPositionTextureColor);
  if (program) setShaderProgram(program);
  return true;
}

bool Texture2D::initWithImage(Image* image) {
  if (!image || image->getWidth() <= 0 || image->getHeight() <= 0) return false;
  unsigned w = static_cast<unsigned>(image->getWidth()), h = static_cast<unsigned>(image->getHeight());
  PixelFormat format = g_defaultAlphaFormat;
  bool ok;
  if (format == PixelFormat::RGBA8888) {
    ok = initWithData(image->getData(), image->getDataLen(), format, w, h, Size(float(w), float(h)));
  } else {
    std::vector<uint8_t> converted = convertRGBA(image->getData(), static_cast<size_t>(w) * h, format);
    ok = initWithData(converted.data(), converted.size(), format, w, h, Size(float(w), float(h)));
  }
  if (ok) m_premultiplied = image->isPremultipliedAlpha();
  return ok;
}

// True does not promise a GL name: a texture that has none and is not set to load on draw, or has
// no path, also gives true. After a load, the name alone decides.
bool Texture2D::checkTextrue() {
  if (m_name || !m_loadOnDraw || m_loadPath.empty()) return true;
  doLoad();
  return m_name != 0;
}

Size Texture2D::getContentSize() const {
  float scale = Director::shared()->getContentScaleFactor();
  // Pixels to points: 200 pixels at a scale factor of 2 give 100.
  return Size(m_contentSizeInPixels.width / scale, m_contentSizeInPixels.height / scale);
}

void Texture2D::setAliasTexParameters() {
  m_antialias = false;
  applyFilter();
}

void Texture2D::setAntiAliasTexParameters() {
  m_antialias = true;
  applyFilter();
}

void Texture2D::applyFilter() {
  // With no GL name yet, the choice stays in m_antialias and initWithData applies it after the
  // upload.
  if (!m_name || !Renderer::isReady()) return;
  glstate::bindTexture2D(m_name);
  GLint filter = m_antialias ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

void Texture2D::setShaderProgram(GLProgram* program) { assignRetained(m_program, program); }

void Texture2D::loseAll() {
  for (Texture2D* t : live()) {
    glstate::deleteTexture(t->m_name);
    // Zero is what lets checkTextrue see the loss; sizes, format and filter choice stay as they
    // were.
    t->m_name = 0;
  }
}

unsigned Texture2D::liveCount() { return static_cast<unsigned>(live().size()); }

}  // namespace eng
