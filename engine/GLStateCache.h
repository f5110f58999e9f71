// What the engine last told GL (bound texture, blend function, program, enabled vertex
// attributes), so that drawing many objects with the same state costs no GL calls. Everything
// is forgotten when the drawing context goes, and nothing is sent without one. Binding a
// texture or a program, or deleting one, first sends the quads the renderer holds back.
#pragma once
#include <cstdint>

namespace eng {

// GL blend factors (GL_ONE, GL_SRC_ALPHA, ...).
struct BlendFunc {
  unsigned src;
  unsigned dst;
  bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
  bool operator!=(const BlendFunc& o) const { return !(*this == o); }
  static BlendFunc alphaPremultiplied();     // ONE, ONE_MINUS_SRC_ALPHA
  static BlendFunc alphaNonPremultiplied();  // SRC_ALPHA, ONE_MINUS_SRC_ALPHA
  static BlendFunc additive();               // SRC_ALPHA, ONE
};

// The fixed attribute slots every engine program binds.
enum VertexAttrib : unsigned { kAttribPosition = 0, kAttribColor = 1, kAttribTexCoords = 2 };
enum VertexAttribFlag : unsigned {
  kAttribFlagPosition = 1u << kAttribPosition,
  kAttribFlagColor = 1u << kAttribColor,
  kAttribFlagTexCoords = 1u << kAttribTexCoords,
};

namespace glstate {

void useProgram(unsigned program);
void deleteProgram(unsigned program);
void bindTexture2D(unsigned texture);
void deleteTexture(unsigned texture);
void blendFunc(const BlendFunc& blend);
// Enables exactly the attributes in the mask.
void enableVertexAttribs(unsigned flags);
// Forget everything: the next call of each kind goes to GL.
void invalidate();

// Counters of GL calls actually made (tests, diagnostics).
unsigned textureBinds();
unsigned programSwitches();

}  // namespace glstate
}  // namespace eng
