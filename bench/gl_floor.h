// The floor of the drawing benchmarks: a bare GLES 2 program (the engine's sprite shader,
// written out again) drawing textured quads from one vertex buffer in one draw call, with
// nothing of the engine between it and GL. It draws into whatever context is current.
#pragma once
#include <GLES2/gl2.h>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace benchfloor {

// 20 bytes without padding: position at 0, colour at 8, texture coordinates at 12. frame()
// describes this layout to GL, so the two have to change together.
struct FloorVertex {
  float x, y;
  uint8_t rgba[4];
  float u, v;
};

// The context that is current in the constructor must also be current in every later call and in
// the destructor. setTexture() and setQuads() come before the first frame(), which draws what they
// left.
class GlFloor {
public:
  // Pixels of the surface, y up, as the design area of the benchmarks.
  GlFloor(int width, int height) : m_width(width), m_height(height) {
    // When the program does not link, no other GL object is made, ok() is false and the destructor
    // has nothing to undo.
    m_program = link();
    if (!m_program) return;
    glGenBuffers(2, m_buffers);
    glGenTextures(1, &m_texture);
  }
  // Enabled arrays and bindings belong to the context, not to this object. They are reset so that
  // whatever draws next in the same context does not find arrays that refer to deleted buffers.
  ~GlFloor() {
    if (!m_program) return;
    for (GLuint a = 0; a < 3; ++a) glDisableVertexAttribArray(a);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, m_buffers);
    glDeleteTextures(1, &m_texture);
    glDeleteProgram(m_program);
  }
  bool ok() const { return m_program != 0; }

  // GL_RGBA or GL_ALPHA texels, rows from the top.
  void setTexture(GLenum format, int width, int height, const uint8_t* texels) {
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // GL assumes by default that rows start on multiples of four bytes. An alpha texture 30 texels
    // wide would then be read 32 bytes a row and come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GLES 2 wants the internal format to be the same as the format of the texels, so one
    // parameter serves for both.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GLES 2 samples a texture whose sides are not powers of two only with clamped edges and
    // without mipmaps, hence these wrap modes and the plain linear filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }

  // Quads as bottom-left, bottom-right, top-left, top-right.
  void setQuads(std::vector<FloorVertex> vertices) {
    // Kept in memory because frame() uploads the vertices anew each time.
    m_vertices = std::move(vertices);
    std::vector<GLushort> indices;
    // Two triangles a quad that share the diagonal and turn the same way: quad 0 gives 0, 1, 2 and
    // 3, 2, 1, quad 1 gives 4, 5, 6 and 7, 6, 5. Indices are 16 bits wide, so at most 16,384 quads
    // can be addressed.
    for (size_t q = 0; q < m_vertices.size() / 4; ++q)
      for (GLushort k : {0, 1, 2, 3, 2, 1}) indices.push_back(static_cast<GLushort>(q * 4 + k));
    m_indexCount = static_cast<GLsizei>(indices.size());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffers[0]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffers[1]);
    // Only reserves the storage; frame() fills it with glBufferSubData, which cannot make it
    // larger.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(FloorVertex)), nullptr,
                 GL_DYNAMIC_DRAW);
  }

  // One frame as the engine's: clear, the quads into the buffer, one draw, finish.
  void frame() {
    glViewport(0, 0, m_width, m_height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(m_program);
    // Column by column, as GL reads it. It maps pixels to clip space: x becomes 2x / width - 1, so
    // on a width of 960, 0 goes to -1, 480 to 0 and 960 to 1; y works the same way.
    const float mvp[16] = {2.0f / m_width, 0, 0, 0, 0, 2.0f / m_height, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(m_program, "u_MVPMatrix"), 1, GL_FALSE, mvp);
    glUniform1i(glGetUniformLocation(m_program, "u_texture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffers[0]);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffers[1]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(FloorVertex)),
                    m_vertices.data());
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(FloorVertex), nullptr);
    // GL_TRUE scales the colour bytes from 0..255 to 0..1, as the shader's multiplication needs.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(FloorVertex),
                          reinterpret_cast<const void*>(offsetof(FloorVertex, rgba)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(FloorVertex),
                          reinterpret_cast<const void*>(offsetof(FloorVertex, u)));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // With an index buffer bound, the null pointer is an offset of 0 into that buffer.
    glDrawElements(GL_TRIANGLES, m_indexCount, GL_UNSIGNED_SHORT, nullptr);
    // Waits until the drawing is done, so that its time falls into this frame and not into a later
    // one.
    glFinish();
  }

private:
  static GLuint link() {
    static const char vertex[] =
        "attribute vec4 a_position;\n"
        "attribute vec4 a_color;\n"
        "attribute vec2 a_texCoord;\n"
        "uniform mat4 u_MVPMatrix;\n"
        "varying vec4 v_color;\n"
        "varying vec2 v_texCoord;\n"
        "void main() {\n"
        "  gl_Position = u_MVPMatrix * a_position;\n"
        "  v_color = a_color;\n"
        "  v_texCoord = a_texCoord;\n"
        "}\n";
    static const char fragment[] =
        "precision mediump float;\n"
        "varying vec4 v_color;\n"
        "varying vec2 v_texCoord;\n"
        "uniform sampler2D u_texture;\n"
        "void main() { gl_FragColor = v_color * texture2D(u_texture, v_texCoord); }\n";
    auto shader = [](GLenum kind, const char* source) {
      GLuint s = glCreateShader(kind);
      glShaderSource(s, 1, &source, nullptr);
      glCompileShader(s);
      return s;
    };
    GLuint p = glCreateProgram();
    GLuint vs = shader(GL_VERTEX_SHADER, vertex), fs = shader(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // Locations take effect at the next link, so they are bound before it. frame() relies on the
    // numbers 0, 1 and 2.
    glBindAttribLocation(p, 0, "a_position");
    glBindAttribLocation(p, 1, "a_color");
    glBindAttribLocation(p, 2, "a_texCoord");
    glLinkProgram(p);
    // The shaders are attached, so this only marks them; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &linked);
    // A shader that did not compile also ends up here, since the program then fails to link.
    if (linked) return p;
    glDeleteProgram(p);
    return 0;
  }

  int m_width, m_height;
  GLuint m_program = 0, m_texture = 0, m_buffers[2] = {0, 0};
  std::vector<FloorVertex> m_vertices;
  GLsizei m_indexCount = 0;
};

}  // namespace benchfloor
