/*
 * Creates a texture from an image file's header alone and puts off decoding and uploading until
 * doLoad. Until then the object holds only the path, the size and the sampling settings.
 * doLoadImage decodes the file, replaces the header's description with the decoded one, uploads
 * the pixels and sets the shader program. The filter and wrap setters only store values, which
 * reach GL when applyParameters runs during that upload.
 */
#include "image/PelTexture.h"
#include <GLES2/gl2.h>
#include "engine/Director.h"
#include "engine/GLProgram.h"
#include "engine/GLStateCache.h"
#include "engine/ShaderCache.h"
#include "engine/Texture2D.h"
#include "image/PelImageLoader.h"
#include "support/Log.h"

PelTexture* PelTexture::createWithImage(uint32_t id, const char* path) {
  PelImageInfo info;
  if (!path || !PelImageLoaderModule::loadImageInfo(path, info)) return nullptr;
  PelTexture* texture = new PelTexture;
  texture->m_path = path;
  texture->m_id = id;
  texture->InitWithImage(info);
  return texture;
}

PelTexture::PelTexture() : m_minFilter(GL_LINEAR), m_magFilter(GL_LINEAR), m_wrapS(GL_REPEAT), m_wrapT(GL_REPEAT) {}

PelTexture::~PelTexture() {
  // The name stays 0 if the texture was never uploaded.
  if (m_name) eng::glstate::deleteTexture(m_name);
  if (m_program) m_program->release();
}

void PelTexture::describe(PelPixelFormat format, int32_t width, int32_t height) {
  m_format = format;
  m_pixelsWide = width;
  m_pixelsHigh = height;
  m_contentSize = eng::Size(static_cast<float>(width), static_cast<float>(height));
  m_bytesPerPixel = PelImage::getBitsPerPixelFromFormat(format) / 8;
  m_rowBytes = m_bytesPerPixel * width;
}

bool PelTexture::InitWithImage(const PelImageInfo& info) {
  describe(info.format, info.width, info.height);
  m_state = 1;
  return true;
}

void PelTexture::doLoad() {
  // A nonzero name prevents a second upload; after a failed load it is still 0, so the next call
  // tries again.
  if (m_state == 1 && !m_name) doLoadImage();
}

void PelTexture::doLoadImage() {
  PelImage* image = PelImageLoaderModule::loadImage(m_path.c_str());
  if (!image) return;
  GLenum format = 0, type = 0;
  switch (image->getFormat()) {
    case PelPixelFormat_RGB888: format = GL_RGB; type = GL_UNSIGNED_BYTE; break;
    case PelPixelFormat_RGB565: format = GL_RGB; type = GL_UNSIGNED_SHORT_5_6_5; break;
    case PelPixelFormat_RGBA8888: format = GL_RGBA; type = GL_UNSIGNED_BYTE; break;
    default: break;
  }
  // Tested before a texture name is generated, so an unsupported format leaves no GL object
  // behind.
  if (!format) {
    Dov::XLogError("hashed texture: %s decodes to format %d, which does not upload", m_path.c_str(),
                   static_cast<int>(image->getFormat()));
    image->release();
    return;
  }
  // The decoded format can differ from the header's: a palette PNG with transparency was described
  // as RGB but arrives as RGBA.
  describe(image->getFormat(), image->getWidht(), image->getHeight());
  m_rowBytes = image->getPitch();
  // Rows have no padding. Under GL's default alignment of 4, a 101-pixel RGB row of 303 bytes
  // would be read as 304 and skew the picture.
  glPixelStorei(GL_UNPACK_ALIGNMENT, eng::unpackAlignment(static_cast<size_t>(m_rowBytes)));
  glGenTextures(1, &m_name);
  eng::glstate::bindTexture2D(m_name);
  // Acts on the currently bound texture, so it must follow the bind.
  applyParameters();
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), m_pixelsWide, m_pixelsHigh, 0, format, type,
               image->getData());
  setShaderProgram(eng::ShaderCache::shared()->programForKey(eng::kShaderPositionTexture));
  // glTexImage2D has copied the pixels by now, so the decoded image can go.
  image->release();
}

void PelTexture::setAntiAlias(bool antiAlias) { m_minFilter = m_magFilter = antiAlias ? GL_LINEAR : GL_NEAREST; }

void PelTexture::setRepeat(bool repeat) { m_wrapS = m_wrapT = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE; }

// doLoadImage uploads level 0 only, so minFilter must be one that uses no mipmaps, or the texture
// is incomplete.
void PelTexture::setParameters(unsigned minFilter, unsigned magFilter, unsigned wrapS, unsigned wrapT) {
  m_minFilter = minFilter;
  m_magFilter = magFilter;
  m_wrapS = wrapS;
  m_wrapT = wrapT;
}

void PelTexture::applyParameters() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(m_minFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(m_magFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(m_wrapS));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(m_wrapT));
}

eng::GLProgram* PelTexture::getShaderProgram() { return m_program; }

void PelTexture::setShaderProgram(eng::GLProgram* program) {
  if (program == m_program) return;
  // Takes the new reference before dropping the old one; null simply clears the program.
  if (program) program->retain();
  if (m_program) m_program->release();
  m_program = program;
}

eng::Size PelTexture::getContentSize() const {
  const float scale = eng::Director::shared()->getContentScaleFactor();
  // The stored size is in pixels: 200 pixels at a scale of 2 are reported as 100.
  return eng::Size(m_contentSize.width / scale, m_contentSize.height / scale);
}
