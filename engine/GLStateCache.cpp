#include "engine/GLStateCache.h"
#include <GLES2/gl2.h>
#include "engine/Renderer.h"

namespace eng {

BlendFunc BlendFunc::alphaPremultiplied() { return BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}; }
BlendFunc BlendFunc::alphaNonPremultiplied() { return BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}; }
BlendFunc BlendFunc::additive() { return BlendFunc{GL_SRC_ALPHA, GL_ONE}; }

namespace glstate {

namespace {
struct Cache {
  unsigned program = ~0u;
  unsigned texture = ~0u;
  BlendFunc blend{~0u, ~0u};
  unsigned attribs = ~0u;
  unsigned textureBinds = 0;
  unsigned programSwitches = 0;
} g;
}  // namespace

void useProgram(unsigned program) {
  Renderer::flush();
  if (!Renderer::isReady() || program == g.program) return;
  g.program = program;
  ++g.programSwitches;
  glUseProgram(program);
}

void deleteProgram(unsigned program) {
  Renderer::flush();
  if (!Renderer::isReady() || !program) return;
  if (program == g.program) g.program = ~0u;
  glDeleteProgram(program);
}

void bindTexture2D(unsigned texture) {
  Renderer::flush();
  if (!Renderer::isReady() || texture == g.texture) return;
  g.texture = texture;
  ++g.textureBinds;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
}

void deleteTexture(unsigned texture) {
  Renderer::flush();
  if (!Renderer::isReady() || !texture) return;
  if (texture == g.texture) g.texture = ~0u;
  GLuint name = texture;
  glDeleteTextures(1, &name);
}

void blendFunc(const BlendFunc& blend) {
  if (!Renderer::isReady() || blend == g.blend) return;
  g.blend = blend;
  glBlendFunc(blend.src, blend.dst);
}

void enableVertexAttribs(unsigned flags) {
  if (!Renderer::isReady() || flags == g.attribs) return;
  // The slots whose state differs (all of them when nothing is known). Written with a mask:
  // GCC 12 at -O2 compiled the per-slot comparison of booleans into a test of the old bit
  // alone, so an attribute that had been off was never switched on again.
  unsigned changed = g.attribs == ~0u ? 0x7u : (flags ^ g.attribs) & 0x7u;
  for (unsigned slot = 0; slot < 3; ++slot) {
    unsigned bit = 1u << slot;
    if (!(changed & bit)) continue;
    if (flags & bit)
      glEnableVertexAttribArray(slot);
    else
      glDisableVertexAttribArray(slot);
  }
  g.attribs = flags;
}

void invalidate() {
  unsigned binds = g.textureBinds, switches = g.programSwitches;
  g = Cache();
  g.textureBinds = binds;
  g.programSwitches = switches;
}

unsigned textureBinds() { return g.textureBinds; }
unsigned programSwitches() { return g.programSwitches; }

}  // namespace glstate
}  // namespace eng
