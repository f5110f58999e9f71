#include "engine/Renderer.h"
#include <GLES2/gl2.h>

namespace eng {

namespace {
bool g_ready = false;
}  // namespace

bool Renderer::isReady() { return g_ready; }

void Renderer::beginFrame(const Color4F& clear) {
  if (!g_ready) return;
  glClearColor(clear.r, clear.g, clear.b, clear.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::endFrame() {
  if (!g_ready) return;
  glFlush();
}

void Renderer::drawSolidRect(const Rect& rect, const Color4B& color, bool premultiplied) {
  if (!g_ready) return;
  (void)rect; (void)color; (void)premultiplied;
}

void Renderer::setScissor(int x, int y, int width, int height) {
  if (!g_ready) return;
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, width, height);
}

void Renderer::clearScissor() {
  if (!g_ready) return;
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace eng
