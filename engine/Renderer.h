// Drawing primitives over GLES 2. Every call does nothing unless a drawing context is
// current (see RenderContext), so the scene graph runs the same with and without one.
#pragma once
#include "engine/Color.h"
#include "engine/Geometry.h"

namespace eng {

class Renderer {
public:
  static bool isReady();
  static void beginFrame(const Color4F& clear);
  static void endFrame();
  // A rectangle in the current model-view space, blended over what is drawn. With
  // premultiplied set the colour is scaled by its alpha first.
  static void drawSolidRect(const Rect& rect, const Color4B& color, bool premultiplied);
  static void setScissor(int x, int y, int width, int height);  // pixels
  static void clearScissor();
};

}  // namespace eng
