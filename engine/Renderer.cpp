#include "engine/Renderer.h"
#include <GLES2/gl2.h>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include "engine/GLProgram.h"
#include "engine/MatrixStack.h"
#include "engine/ShaderCache.h"
#include "engine/Texture2D.h"
#include "engine/Log.h"

namespace eng {

namespace {

constexpr size_t kMaxQuadsPerCall = 65536 / 4;  // 16-bit indices

// Quads held back until something that cannot join them comes: one draw for the whole run.
// Vertices are kept in projection space when the model-view stays in the plane, so sprites
// with transforms of their own still share a draw; the key is everything else the draw uses.
struct Run {
  GLuint texture = 0;
  GLProgram* program = nullptr;
  BlendFunc blend{0, 0};
  Mat4 mvp;  // the uniform the run is drawn with
  std::vector<TexQuad> quads;
  bool joins(GLuint t, const GLProgram* p, const BlendFunc& b, const Mat4& m, size_t count) const {
    return !quads.empty() && t == texture && p == program && b == blend &&
           quads.size() + count <= kMaxQuadsPerCall && std::memcmp(m.m, mvp.m, sizeof mvp.m) == 0;
  }
};

struct State {
  bool ready = false;
  bool flushing = false;
  int width = 0, height = 0;
  unsigned drawCalls = 0;
  GLuint quadIndices = 0;   // the index pattern of every quad, uploaded once
  GLuint quadVertices = 0;  // quad vertices, rewritten for each draw
  size_t quadVertexBytes = 0;
  Run run;
} g;

// True when the matrix maps z = 0 to z = 0 without a perspective divide: vertices can then be
// moved on the CPU, leaving the projection to the shader.
bool inPlane(const Mat4& m) {
  return m.m[2] == 0 && m.m[3] == 0 && m.m[6] == 0 && m.m[7] == 0 && m.m[14] == 0 && m.m[15] == 1;
}

void transform(const Mat4& m, TexVertex& v) {
  const float x = v.x, y = v.y;
  v.x = m.m[0] * x + m.m[4] * y + m.m[12];
  v.y = m.m[1] * x + m.m[5] * y + m.m[13];
}

const std::vector<GLushort>& quadIndices() {
  static std::vector<GLushort> indices = [] {
    std::vector<GLushort> v(kMaxQuadsPerCall * 6);
    for (size_t i = 0; i < kMaxQuadsPerCall; ++i) {
      GLushort b = static_cast<GLushort>(i * 4);
      GLushort* q = &v[i * 6];
      q[0] = b; q[1] = b + 1; q[2] = b + 2;
      q[3] = b + 3; q[4] = b + 2; q[5] = b + 1;
    }
    return v;
  }();
  return indices;
}

GLProgram* programFor(Texture2D* texture, GLProgram* program) {
  if (program && program->getProgram()) return program;
  if (texture) {
    GLProgram* own = texture->getShaderProgram();
    if (own && own->getProgram()) return own;
    return ShaderCache::shared()->programForKey(texture->getPixelFormat() == PixelFormat::A8
                                                    ? kShaderPositionTextureA8Color
                                                    : kShaderPositionTextureColor);
  }
  return ShaderCache::shared()->programForKey(kShaderPositionColor);
}

// Sets the program with its matrix, the texture (0: colours only), blend and attribute
// pointers. With vertices null the attributes point into the bound array buffer.
void prepare(GLuint texture, GLProgram* p, const Mat4& mvp, const BlendFunc& blend, const TexVertex* vertices) {
  p->setUniformMVP(mvp);
  glstate::blendFunc(blend);
  const GLsizei stride = sizeof(TexVertex);
  // An address, or an offset into the bound buffer when vertices is null.
  const uintptr_t base = reinterpret_cast<uintptr_t>(vertices);
  auto at = [base](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
  if (texture) {
    glstate::bindTexture2D(texture);
    glstate::enableVertexAttribs(kAttribFlagPosition | kAttribFlagColor | kAttribFlagTexCoords);
    glVertexAttribPointer(kAttribTexCoords, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(TexVertex, u)));
  } else {
    glstate::enableVertexAttribs(kAttribFlagPosition | kAttribFlagColor);
  }
  glVertexAttribPointer(kAttribPosition, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(TexVertex, x)));
  glVertexAttribPointer(kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(TexVertex, color)));
}

Mat4 currentMVP() { return MatrixStack::projection().top() * MatrixStack::modelView().top(); }

}  // namespace

bool Renderer::isReady() { return g.ready; }

bool Renderer::attach(int surfaceWidth, int surfaceHeight) {
  detach();
  glstate::invalidate();
  g.ready = true;  // the programs are built through the state cache
  if (!ShaderCache::shared()->loadDefaultShaders()) {
    g = State();
    return false;
  }
  // Buffers, not client arrays: the driver then copies nothing per draw and the index
  // pattern once.
  const std::vector<GLushort>& indices = quadIndices();
  glGenBuffers(1, &g.quadIndices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.quadIndices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &g.quadVertices);
  g.width = surfaceWidth;
  g.height = surfaceHeight;
  g.drawCalls = 0;
  return true;
}

void Renderer::detach() {
  if (!g.ready) return;
  g.run.quads.clear();  // the context is going: nothing more reaches it
  ShaderCache::shared()->purge();
  Texture2D::loseAll();
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glDeleteBuffers(1, &g.quadIndices);
  glDeleteBuffers(1, &g.quadVertices);
  glstate::invalidate();
  g = State();
}

void Renderer::beginFrame(const Color4F& clear, const Rect& viewport) {
  if (!g.ready) return;
  flush();  // what was drawn before the frame belongs to the old viewport
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, g.width, g.height);
  glClearColor(clear.r, clear.g, clear.b, clear.a);
  glClear(GL_COLOR_BUFFER_BIT);
  if (viewport.size.width > 0 && viewport.size.height > 0)
    glViewport(static_cast<GLint>(viewport.origin.x), static_cast<GLint>(viewport.origin.y),
               static_cast<GLsizei>(viewport.size.width), static_cast<GLsizei>(viewport.size.height));
  glEnable(GL_BLEND);
}

void Renderer::endFrame() {
  if (!g.ready) return;
  flush();
  glFinish();
}

void Renderer::drawSolidRect(const Rect& rect, const Color4B& color, bool premultiplied) {
  Color4B c = color;
  if (premultiplied) {
    c.r = static_cast<uint8_t>(c.r * c.a / 255);
    c.g = static_cast<uint8_t>(c.g * c.a / 255);
    c.b = static_cast<uint8_t>(c.b * c.a / 255);
  }
  TexVertex v[4];
  const float xs[4] = {rect.getMinX(), rect.getMaxX(), rect.getMinX(), rect.getMaxX()};
  const float ys[4] = {rect.getMinY(), rect.getMinY(), rect.getMaxY(), rect.getMaxY()};
  for (int i = 0; i < 4; ++i) {
    v[i].x = xs[i];
    v[i].y = ys[i];
    v[i].color = c;
  }
  drawVertices(nullptr, premultiplied ? BlendFunc::alphaPremultiplied() : BlendFunc::alphaNonPremultiplied(),
               Primitive::TriangleStrip, v, 4);
}

void Renderer::drawQuads(Texture2D* texture, GLProgram* program, const BlendFunc& blend, const TexQuad* quads,
                         size_t count) {
  if (!count || !texture) return;
  if (!g.ready || !texture->getName()) return;
  GLProgram* p = programFor(texture, program);
  if (!p) return;
  const Mat4& modelView = MatrixStack::modelView().top();
  const bool moved = inPlane(modelView);
  const Mat4 mvp = moved ? MatrixStack::projection().top() : currentMVP();
  for (size_t done = 0; done < count;) {
    size_t n = std::min(kMaxQuadsPerCall, count - done);
    if (!g.run.joins(texture->getName(), p, blend, mvp, n)) {
      flush();
      g.run.texture = texture->getName();
      g.run.program = p;
      g.run.blend = blend;
      g.run.mvp = mvp;
    }
    size_t first = g.run.quads.size();
    g.run.quads.insert(g.run.quads.end(), quads + done, quads + done + n);
    if (moved)
      for (size_t i = first; i < g.run.quads.size(); ++i) {
        TexQuad& q = g.run.quads[i];
        transform(modelView, q.bl);
        transform(modelView, q.br);
        transform(modelView, q.tl);
        transform(modelView, q.tr);
      }
    done += n;
  }
}

void Renderer::flush() {
  Run& run = g.run;
  if (g.flushing || run.quads.empty()) return;
  g.flushing = true;  // the state cache calls back here
  if (g.ready) {
    size_t bytes = run.quads.size() * sizeof(TexQuad);
    glBindBuffer(GL_ARRAY_BUFFER, g.quadVertices);
    if (bytes > g.quadVertexBytes) {
      g.quadVertexBytes = std::max(bytes, g.quadVertexBytes * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.quadVertexBytes), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), run.quads.data());
    prepare(run.texture, run.program, run.mvp, run.blend, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.quadIndices);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.quads.size() * 6), GL_UNSIGNED_SHORT, nullptr);
    ++g.drawCalls;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  run.quads.clear();  // keeps its capacity for the next run
  g.flushing = false;
}

void Renderer::drawVertices(Texture2D* texture, const BlendFunc& blend, Primitive primitive,
                            const TexVertex* vertices, size_t count) {
  bool lines = primitive == Primitive::LineStrip || primitive == Primitive::LineLoop;
  if (count < (lines ? 2u : 3u) || !g.ready || (texture && !texture->getName())) return;
  GLProgram* p = programFor(texture, nullptr);
  if (!p) return;
  flush();
  prepare(texture ? texture->getName() : 0, p, currentMVP(), blend, vertices);
  GLenum mode = GL_TRIANGLES;
  switch (primitive) {
    case Primitive::TriangleStrip: mode = GL_TRIANGLE_STRIP; break;
    case Primitive::TriangleFan: mode = GL_TRIANGLE_FAN; break;
    case Primitive::Triangles: mode = GL_TRIANGLES; break;
    case Primitive::LineStrip: mode = GL_LINE_STRIP; break;
    case Primitive::LineLoop: mode = GL_LINE_LOOP; break;
  }
  if (lines) glLineWidth(1);
  glDrawArrays(mode, 0, static_cast<GLsizei>(count));
  ++g.drawCalls;
}

void Renderer::setScissor(int x, int y, int width, int height) {
  if (!g.ready) return;
  flush();
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, width < 0 ? 0 : width, height < 0 ? 0 : height);
}

void Renderer::clearScissor() {
  if (!g.ready) return;
  flush();
  glDisable(GL_SCISSOR_TEST);
}

unsigned Renderer::drawCallCount() {
  flush();
  return g.drawCalls;
}

}  // namespace eng
