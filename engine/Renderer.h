// Drawing primitives over GLES 2: the colour shader and solid rectangles, drawn with the
// projection and model-view tops. Every call does nothing unless a drawing context is
// attached (see RenderContext), so the scene graph runs the same with and without one.
#pragma once
#include "engine/Color.h"
#include "engine/Geometry.h"

namespace eng {

class Renderer {
public:
  static bool isReady();
  // Builds the shaders in the current context; false when they do not build.
  static bool attach(int surfaceWidth, int surfaceHeight);
  static void detach();

  // Clears the whole surface, then draws into the viewport (pixels, y up).
  static void beginFrame(const Color4F& clear, const Rect& viewport);
  static void endFrame();
  // A rectangle in the current model-view space, blended over what is drawn. With
  // premultiplied set the colour is scaled by its alpha first.
  static void drawSolidRect(const Rect& rect, const Color4B& color, bool premultiplied);
  // Connected line segments through the points (one-pixel wide); closed joins the last to the first.
  static void drawLines(const Point* points, unsigned count, bool closed, const Color4B& color);
  static void setScissor(int x, int y, int width, int height);  // pixels
  static void clearScissor();
  static unsigned drawCallCount();  // since attach (tests, diagnostics)
};

}  // namespace eng
