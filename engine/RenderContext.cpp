/*
 * Makes the one offscreen GLES 2 context a process may have at a time, hands it to the renderer
 * and reads its frames back. createOffscreen fills the object's handles step by step, so a failure
 * at any stage leaves the destructor to undo just what exists. The destructor also lifts the flag
 * that refuses a second context. Saving a frame goes through readPixels, which sends the
 * renderer's waiting quads first.
 */
#include "engine/RenderContext.h"
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <cstring>
#include "engine/PngWriter.h"
#include "engine/Renderer.h"
#include "engine/Log.h"

namespace eng {

namespace {
bool g_contextAlive = false;  // the renderer keeps one set of GL objects: one context at a time

// Initialised once and kept: terminating unloads the driver, whose own allocations then
// look lost, and initialising again costs more than the context itself.
EGLDisplay sharedDisplay() {
  static EGLDisplay display = [] {
    // Plain eglGetDisplay needs EGL_PLATFORM=surfaceless; asking for the platform does not.
    EGLDisplay d = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    // A display that fails to initialise is remembered as missing, so later calls do not try
    // again.
    if (d != EGL_NO_DISPLAY && !eglInitialize(d, &major, &minor)) d = EGL_NO_DISPLAY;
    return d;
  }();
  return display;
}
}  // namespace

std::unique_ptr<RenderContext> RenderContext::createOffscreen(int width, int height) {
  if (width <= 0 || height <= 0 || g_contextAlive) {
    eng::logError("render context: refused (%dx%d, another alive: %d)", width, height, g_contextAlive);
    return nullptr;
  }
  EGLDisplay display = sharedDisplay();
  if (display == EGL_NO_DISPLAY) {
    eng::logError("render context: no surfaceless EGL display (0x%x)", eglGetError());
    return nullptr;
  }
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                  EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                  EGL_STENCIL_SIZE, 8,  // clipping nodes
                                  EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // Exists before the surface and context do, so each early return from here on destroys whatever
  // has been made.
  std::unique_ptr<RenderContext> ctx(new RenderContext);
  ctx->m_display = display;
  // The call can succeed with no match, so the count is checked as well.
  if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
    eng::logError("render context: no RGBA8 pbuffer config with a stencil for GLES 2");
    return nullptr;
  }
  const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  ctx->m_surface = eglCreatePbufferSurface(display, config, surfaceAttribs);
  // Selects the API that eglCreateContext makes a context for, so it has to come first.
  eglBindAPI(EGL_OPENGL_ES_API);
  const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  ctx->m_context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (ctx->m_surface == EGL_NO_SURFACE || ctx->m_context == EGL_NO_CONTEXT ||
      !eglMakeCurrent(display, ctx->m_surface, ctx->m_surface, ctx->m_context)) {
    eng::logError("render context: cannot create a current GLES 2 context (0x%x)", eglGetError());
    return nullptr;
  }
  // A width above zero tells the destructor that the context became current.
  ctx->m_width = width;
  ctx->m_height = height;
  if (!Renderer::attach(width, height)) {
    eng::logError("render context: the shaders do not build");
    return nullptr;
  }
  g_contextAlive = true;
  return ctx;
}

RenderContext::~RenderContext() {
  // Detaching deletes GL objects, which needs the context still current, so it comes before the
  // EGL teardown.
  if (m_width > 0) {
    Renderer::detach();
    g_contextAlive = false;
  }
  EGLDisplay display = m_display;
  if (!display) return;
  // EGL puts off destroying a context or surface while it is current, so both are let go first.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (m_context) eglDestroyContext(display, m_context);
  if (m_surface) eglDestroySurface(display, m_surface);
}

std::vector<uint8_t> RenderContext::readPixels() const {
  Renderer::flush();
  std::vector<uint8_t> bottomUp(static_cast<size_t>(m_width) * m_height * 4);
  // No padding between rows: a 3x2 frame takes exactly 24 bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  // GL counts rows from the bottom; images count them from the top.
  std::vector<uint8_t> topDown(bottomUp.size());
  size_t row = static_cast<size_t>(m_width) * 4;
  for (int y = 0; y < m_height; ++y)
    std::memcpy(&topDown[y * row], &bottomUp[(m_height - 1 - y) * row], row);
  return topDown;
}

bool RenderContext::saveFrameToPNG(const std::string& path) const {
  return writePNG(path, m_width, m_height, readPixels());
}

}  // namespace eng
