/*
 * Compiles a vertex and a fragment shader, links them and keeps the program with its two uniform
 * locations. Building works on locals, so the object changes only once linking has succeeded.
 * Before a draw, setUniformsForBuiltins multiplies the stack tops and setUniformMVP makes the
 * program current through glstate, then uploads.
 */
#include "engine/GLProgram.h"
#include <GLES2/gl2.h>
#include "engine/GLStateCache.h"
#include "engine/Log.h"

namespace eng {

namespace {

// True when the step went well; otherwise logs GL's account of it.
template <class GetIv, class GetLog>
bool succeeded(GLuint object, GLenum status, GetIv getIv, GetLog getLog, const char* what) {
  GLint ok = 0;
  getIv(object, status, &ok);
  if (ok) return true;
  char log[512] = {0};
  getLog(object, sizeof log - 1, nullptr, log);
  eng::logError("shader: does not %s: %s", what, log);
  return false;
}

GLuint compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  if (succeeded(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, "compile")) return shader;
  glDeleteShader(shader);
  return 0;
}

}  // namespace

GLProgram::~GLProgram() { glstate::deleteProgram(m_program); }

bool GLProgram::initWithSources(const char* vertexSource, const char* fragmentSource) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // Attribute slots take effect at link time, so they must be bound before glLinkProgram.
  glBindAttribLocation(program, kAttribPosition, "a_position");
  glBindAttribLocation(program, kAttribColor, "a_color");
  glBindAttribLocation(program, kAttribTexCoords, "a_texCoord");
  glLinkProgram(program);
  // GL keeps an attached shader until its program goes, so flagging both here covers success and
  // failure alike.
  glDeleteShader(vs);
  glDeleteShader(fs);
  if (!succeeded(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, "link")) {
    glDeleteProgram(program);
    return false;
  }
  // Going through the cache draws the quads still held back and forgets the old name if it was
  // current, as GL may reuse the number.
  glstate::deleteProgram(m_program);
  m_program = program;
  m_mvp = glGetUniformLocation(program, "u_MVPMatrix");
  m_texture = glGetUniformLocation(program, "u_texture");
  return true;
}

void GLProgram::use() { glstate::useProgram(m_program); }

void GLProgram::setUniformsForBuiltins() {
  setUniformMVP(MatrixStack::projection().top() * MatrixStack::modelView().top());
}

void GLProgram::setUniformMVP(const Mat4& mvp) {
  if (!m_program) return;
  // glUniform calls act on the current program. The switch also flushes, so quads held back are
  // drawn with the old matrix.
  use();
  // A location is -1 when the linked program has no such active uniform.
  if (m_mvp >= 0) glUniformMatrix4fv(m_mvp, 1, GL_FALSE, mvp.m);
  if (m_texture >= 0) glUniform1i(m_texture, 0);
}

int GLProgram::getUniformLocation(const char* name) const {
  return m_program ? glGetUniformLocation(m_program, name) : -1;
}

}  // namespace eng
