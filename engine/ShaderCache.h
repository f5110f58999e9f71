// The engine's built-in programs by name: position-texture-colour (sprites, atlases,
// particles), position-texture (textures drawn as they are), position-colour (solid shapes)
// position-texture-A8-colour (alpha-only textures tinted by the vertex colour) and
// position-texture-colour with an alpha test (clipping-node stencils). They are
// built when a drawing context is attached and dropped when it goes.
#pragma once
#include <string>
#include "engine/GLProgram.h"
#include "engine/NamedObjects.h"

namespace eng {

extern const char* const kShaderPositionTextureColor;  // "ShaderPositionTextureColor"
extern const char* const kShaderPositionTexture;       // "ShaderPositionTexture"
extern const char* const kShaderPositionColor;         // "ShaderPositionColor"
extern const char* const kShaderPositionTextureA8Color;  // "ShaderPositionTextureA8Color"
extern const char* const kShaderPositionTextureColorAlphaTest;  // "ShaderPositionTextureColorAlphaTest"

class ShaderCache {
public:
  static ShaderCache* shared();
  // False when one of them does not build (the cache is then empty).
  bool loadDefaultShaders();
  // Null for an unknown key or without a drawing context.
  GLProgram* programForKey(const std::string& key) const;
  // Kept (one reference); replaces a program of the same key.
  void addProgram(GLProgram* program, const std::string& key);
  // Drops every program (the context is still current); objects held elsewhere answer 0.
  void purge();

private:
  ShaderCache() {}
  NamedObjects<GLProgram> m_programs;
};

}  // namespace eng
