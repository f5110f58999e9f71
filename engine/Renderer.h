// Drawing primitives over GLES 2: solid rectangles and textured vertex lists through the
// shader cache's programs, drawn with the projection and model-view tops. Every call does
// nothing unless a drawing context is attached (see RenderContext), so the scene graph runs
// the same with and without one.
#pragma once
#include <cstddef>
#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/GLStateCache.h"

namespace eng {

class GLProgram;
class Texture2D;

// One vertex of a textured shape: position in the current model-view space, colour, texture
// coordinates.
struct TexVertex {
  float x = 0, y = 0;
  Color4B color;
  float u = 0, v = 0;
};

// Two triangles: bottom-left, bottom-right, top-left, top-right.
struct TexQuad {
  TexVertex bl, br, tl, tr;
};

// Lines are one pixel wide; a loop joins the last vertex to the first.
enum class Primitive { TriangleStrip, TriangleFan, Triangles, LineStrip, LineLoop };

class Renderer {
public:
  static bool isReady();
  // Builds the shaders in the current context; false when they do not build.
  static bool attach(int surfaceWidth, int surfaceHeight);
  // The context is going: programs and textures drop their GL objects.
  static void detach();

  // Clears the whole surface, then draws into the viewport (pixels, y up).
  static void beginFrame(const Color4F& clear, const Rect& viewport);
  static void endFrame();
  // A rectangle in the current model-view space, blended over what is drawn. With
  // premultiplied set the colour is scaled by its alpha first.
  static void drawSolidRect(const Rect& rect, const Color4B& color, bool premultiplied);
  // Quads of one texture. Consecutive calls with the same texture, program and blend join
  // one draw call (split only past 16384 quads), sent when something else is drawn or the
  // frame ends, in the order drawn. Nothing is drawn for a texture without pixels. A null
  // program takes the texture's own.
  static void drawQuads(Texture2D* texture, GLProgram* program, const BlendFunc& blend, const TexQuad* quads,
                        size_t count);
  // Sends the quads held back. Code that changes GL state itself (stencil, read-back) calls
  // it first; the state cache does so for textures and programs.
  static void flush();
  // Vertices of one shape; a null texture draws their colours only.
  static void drawVertices(Texture2D* texture, const BlendFunc& blend, Primitive primitive,
                           const TexVertex* vertices, size_t count);
  static void setScissor(int x, int y, int width, int height);  // pixels
  static void clearScissor();
  static unsigned drawCallCount();  // since attach, held-back quads sent first (tests, diagnostics)
};

}  // namespace eng
