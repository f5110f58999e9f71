// A linked GLES 2 program whose attributes sit in the engine's fixed slots (a_position,
// a_color, a_texCoord) and whose uniforms u_MVPMatrix and u_texture are set from the matrix
// stacks before a draw. It lives as long as the drawing context: when the context goes its
// GL program is dropped and the object answers 0.
#pragma once
#include "engine/MatrixStack.h"
#include "engine/Object.h"

namespace eng {

class GLProgram : public Object {
public:
  GLProgram() {}
  ~GLProgram() override;
  // False, with the compiler's or linker's log, when the sources do not build.
  bool initWithSources(const char* vertexSource, const char* fragmentSource);
  unsigned getProgram() const { return m_program; }
  void use();
  // The projection top times the model-view top.
  void setUniformsForBuiltins();
  void setUniformMVP(const Mat4& mvp);
  int getUniformLocation(const char* name) const;
  // The context went: forget the GL program without deleting it.
  void lose() { m_program = 0; }

private:
  unsigned m_program = 0;
  int m_mvp = -1;
  int m_texture = -1;
};

}  // namespace eng
