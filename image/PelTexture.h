// A texture of the hashed texture manager: described from its image's header when created,
// its pixels decoded and uploaded only when asked (doLoad). It talks to GL directly, not
// through the engine's texture.
#pragma once
#include <cstdint>
#include <string>
#include "engine/Geometry.h"
#include "engine/Object.h"
#include "image/PelImage.h"

namespace eng {
class GLProgram;
}

class PelTexture : public eng::Object {
public:
  // One reference for the caller; null when the image's header cannot be read.
  static PelTexture* createWithImage(uint32_t id, const char* path);
  PelTexture();
  ~PelTexture() override;

  // Takes size and format from the header and waits for its pixels. Always true.
  bool InitWithImage(const PelImageInfo& info);
  // Uploads once: only a described texture without a GL name loads.
  void doLoad();
  // Decodes and uploads in the decoded format and size (a header can describe another one);
  // nothing is uploaded when the file does not decode.
  void doLoadImage();

  // The setters only store; the values reach GL at the next applyParameters.
  void setAntiAlias(bool antiAlias);
  void setRepeat(bool repeat);
  void setParameters(unsigned minFilter, unsigned magFilter, unsigned wrapS, unsigned wrapT);
  // Sets the stored values on the bound 2D texture.
  void applyParameters();

  virtual eng::GLProgram* getShaderProgram();
  virtual void setShaderProgram(eng::GLProgram* program);

  eng::Size getContentSize() const;  // in points
  const eng::Size& getContentSizeInPixels() const { return m_contentSize; }
  bool hasPremultipliedAlpha() const { return m_premultiplied; }
  bool CheckTexture() { return true; }

  uint32_t getId() const { return m_id; }
  int32_t getState() const { return m_state; }
  PelPixelFormat getFormat() const { return m_format; }
  const std::string& getPath() const { return m_path; }
  int32_t getPixelsWide() const { return m_pixelsWide; }
  int32_t getPixelsHigh() const { return m_pixelsHigh; }
  int32_t getRowBytes() const { return m_rowBytes; }
  int32_t getBytesPerPixel() const { return m_bytesPerPixel; }
  unsigned getMinFilter() const { return m_minFilter; }
  unsigned getMagFilter() const { return m_magFilter; }
  unsigned getWrapS() const { return m_wrapS; }
  unsigned getWrapT() const { return m_wrapT; }
  uint32_t getName() const { return m_name; }

private:
  void describe(PelPixelFormat format, int32_t width, int32_t height);

  uint32_t m_id = 0;
  int32_t m_state = 0;  // 1: described, waiting for its pixels
  PelPixelFormat m_format = static_cast<PelPixelFormat>(0);
  std::string m_path;
  eng::Size m_contentSize;
  int32_t m_pixelsWide = 0, m_pixelsHigh = 0;
  int32_t m_rowBytes = 0, m_bytesPerPixel = 0;
  unsigned m_minFilter, m_magFilter, m_wrapS, m_wrapT;
  uint32_t m_name = 0;
  bool m_premultiplied = false;
  eng::GLProgram* m_program = nullptr;
};
