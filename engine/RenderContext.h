// A GLES 2 drawing context without a window: EGL on the surfaceless platform with a pbuffer
// of a given size (the desktop host and the tests draw into it; the device's context comes
// from its GL view). While it exists it is current on the creating thread and the
// renderer draws into it; the frame can be read back.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class RenderContext {
public:
  // Null, with the reason logged, when EGL or GLES 2 is not available.
  static std::unique_ptr<RenderContext> createOffscreen(int width, int height);
  ~RenderContext();
  RenderContext(const RenderContext&) = delete;
  RenderContext& operator=(const RenderContext&) = delete;

  int width() const { return m_width; }
  int height() const { return m_height; }
  // The last drawn frame as RGBA bytes, rows from the top.
  std::vector<uint8_t> readPixels() const;
  bool saveFrameToPNG(const std::string& path) const;

private:
  RenderContext() {}
  void* m_display = nullptr;
  void* m_surface = nullptr;
  void* m_context = nullptr;
  int m_width = 0;
  int m_height = 0;
};

}  // namespace eng
