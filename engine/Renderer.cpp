#include "engine/Renderer.h"
#include <GLES2/gl2.h>
#include <vector>
#include "engine/MatrixStack.h"
#include "support/Log.h"

namespace eng {

namespace {

const char* kColorVertex =
    "attribute vec2 a_position;\n"
    "attribute vec4 a_color;\n"
    "uniform mat4 u_mvp;\n"
    "varying vec4 v_color;\n"
    "void main() {\n"
    "  gl_Position = u_mvp * vec4(a_position, 0.0, 1.0);\n"
    "  v_color = a_color;\n"
    "}\n";

const char* kColorFragment =
    "precision mediump float;\n"
    "varying vec4 v_color;\n"
    "void main() { gl_FragColor = v_color; }\n";

struct State {
  bool ready = false;
  GLuint program = 0;
  GLint position = -1, color = -1, mvp = -1;
  int width = 0, height = 0;
  unsigned drawCalls = 0;
} g;

GLuint compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {0};
    glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
    Dov::XLogError("renderer: shader does not compile: %s", log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

bool Renderer::isReady() { return g.ready; }

bool Renderer::attach(int surfaceWidth, int surfaceHeight) {
  detach();
  GLuint vs = compile(GL_VERTEX_SHADER, kColorVertex);
  GLuint fs = compile(GL_FRAGMENT_SHADER, kColorFragment);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    glDeleteProgram(program);
    return false;
  }
  g.program = program;
  g.position = glGetAttribLocation(program, "a_position");
  g.color = glGetAttribLocation(program, "a_color");
  g.mvp = glGetUniformLocation(program, "u_mvp");
  g.width = surfaceWidth;
  g.height = surfaceHeight;
  g.drawCalls = 0;
  g.ready = true;
  return true;
}

void Renderer::detach() {
  if (!g.ready) return;
  glDeleteProgram(g.program);
  g = State();
}

void Renderer::beginFrame(const Color4F& clear, const Rect& viewport) {
  if (!g.ready) return;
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
  glFinish();
}

namespace {

// Colour-shader geometry in the current model-view space, blended over what is drawn.
void drawColored(GLenum mode, const GLfloat* xy, GLsizei count, Color4F c, bool premultiplied) {
  if (premultiplied) {
    c.r *= c.a; c.g *= c.a; c.b *= c.a;
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  Mat4 mvp = MatrixStack::projection().top() * MatrixStack::modelView().top();
  glUseProgram(g.program);
  glUniformMatrix4fv(g.mvp, 1, GL_FALSE, mvp.m);
  glEnableVertexAttribArray(static_cast<GLuint>(g.position));
  glDisableVertexAttribArray(static_cast<GLuint>(g.color));
  glVertexAttrib4f(static_cast<GLuint>(g.color), c.r, c.g, c.b, c.a);
  glVertexAttribPointer(static_cast<GLuint>(g.position), 2, GL_FLOAT, GL_FALSE, 0, xy);
  glDrawArrays(mode, 0, count);
  ++g.drawCalls;
}

}  // namespace

void Renderer::drawSolidRect(const Rect& rect, const Color4B& color, bool premultiplied) {
  if (!g.ready) return;
  const GLfloat vertices[] = {rect.getMinX(), rect.getMinY(), rect.getMaxX(), rect.getMinY(),
                              rect.getMinX(), rect.getMaxY(), rect.getMaxX(), rect.getMaxY()};
  drawColored(GL_TRIANGLE_STRIP, vertices, 4, Color4F(color), premultiplied);
}

void Renderer::drawLines(const Point* points, unsigned count, bool closed, const Color4B& color) {
  if (!g.ready || !points || count < 2) return;
  std::vector<GLfloat> xy;
  xy.reserve(count * 2);
  for (unsigned i = 0; i < count; ++i) {
    xy.push_back(points[i].x);
    xy.push_back(points[i].y);
  }
  glLineWidth(1);
  drawColored(closed ? GL_LINE_LOOP : GL_LINE_STRIP, xy.data(), static_cast<GLsizei>(count), Color4F(color),
              false);
}

void Renderer::setScissor(int x, int y, int width, int height) {
  if (!g.ready) return;
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, width < 0 ? 0 : width, height < 0 ? 0 : height);
}

void Renderer::clearScissor() {
  if (!g.ready) return;
  glDisable(GL_SCISSOR_TEST);
}

unsigned Renderer::drawCallCount() { return g.drawCalls; }

}  // namespace eng
