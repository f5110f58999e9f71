/*
 * Holds the GLSL text of the built-in programs, compiles it and hands the results out by name. A
 * table ties each key to a vertex and a fragment source; loading walks it and stores what builds,
 * so the cache ends up either with the whole set or empty. Purging has to run while the GL context
 * is still current, and loading again refills the cache for the next context.
 */
#include "engine/ShaderCache.h"
#include "engine/GLProgram.h"
#include "engine/GLStateCache.h"

namespace eng {

const char* const kShaderPositionTextureColor = "ShaderPositionTextureColor";
const char* const kShaderPositionTexture = "ShaderPositionTexture";
const char* const kShaderPositionColor = "ShaderPositionColor";
const char* const kShaderPositionTextureA8Color = "ShaderPositionTextureA8Color";
const char* const kShaderPositionTextureColorAlphaTest = "ShaderPositionTextureColorAlphaTest";

namespace {

// Shared by three table rows: the plain, alpha-only and alpha-test programs differ only in their
// fragment stage, so a change here reaches all three.
const char* kPositionTextureColorVertex =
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

// Multiplies all four channels, so for a premultiplied texture the vertex colour must arrive
// already multiplied by its opacity, as Sprite::updateColor does.
const char* kPositionTextureColorFragment =
    "precision mediump float;\n"
    "varying vec4 v_color;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main() { gl_FragColor = v_color * texture2D(u_texture, v_texCoord); }\n";

const char* kPositionTextureA8ColorFragment =
    "precision mediump float;\n"
    "varying vec4 v_color;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main() { gl_FragColor = vec4(v_color.rgb, v_color.a * texture2D(u_texture, v_texCoord).a); }\n";

// Texels at or below u_alphaValue are dropped (clipping-node stencils).
const char* kPositionTextureColorAlphaTestFragment =
    "precision mediump float;\n"
    "varying vec4 v_color;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "uniform float u_alphaValue;\n"
    "void main() {\n"
    "  vec4 c = texture2D(u_texture, v_texCoord);\n"
    "  if (c.a <= u_alphaValue) discard;\n"
    "  gl_FragColor = v_color * c;\n"
    "}\n";

const char* kPositionTextureVertex =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "uniform mat4 u_MVPMatrix;\n"
    "varying vec2 v_texCoord;\n"
    "void main() {\n"
    "  gl_Position = u_MVPMatrix * a_position;\n"
    "  v_texCoord = a_texCoord;\n"
    "}\n";

const char* kPositionTextureFragment =
    "precision mediump float;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main() { gl_FragColor = texture2D(u_texture, v_texCoord); }\n";

const char* kPositionColorVertex =
    "attribute vec4 a_position;\n"
    "attribute vec4 a_color;\n"
    "uniform mat4 u_MVPMatrix;\n"
    "varying vec4 v_color;\n"
    "void main() {\n"
    "  gl_Position = u_MVPMatrix * a_position;\n"
    "  v_color = a_color;\n"
    "}\n";

const char* kPositionColorFragment =
    "precision mediump float;\n"
    "varying vec4 v_color;\n"
    "void main() { gl_FragColor = v_color; }\n";

struct Builtin {
  const char* const* key;
  const char* vertex;
  const char* fragment;
};

// A row added here is built by loadDefaultShaders with no other change. Both sources of a row must
// agree on their varyings, or the program does not link.
const Builtin kBuiltins[] = {
    {&kShaderPositionTextureColor, kPositionTextureColorVertex, kPositionTextureColorFragment},
    {&kShaderPositionTexture, kPositionTextureVertex, kPositionTextureFragment},
    {&kShaderPositionColor, kPositionColorVertex, kPositionColorFragment},
    {&kShaderPositionTextureA8Color, kPositionTextureColorVertex, kPositionTextureA8ColorFragment},
    {&kShaderPositionTextureColorAlphaTest, kPositionTextureColorVertex, kPositionTextureColorAlphaTestFragment},
};

}  // namespace

ShaderCache* ShaderCache::shared() {
  static ShaderCache* cache = new ShaderCache;
  return cache;
}

// The cache takes its own reference in addProgram, so the release below drops just the one from
// new; a program that failed to build is destroyed by it.
bool ShaderCache::loadDefaultShaders() {
  for (const Builtin& b : kBuiltins) {
    GLProgram* program = new GLProgram;
    bool ok = program->initWithSources(b.vertex, b.fragment);
    if (ok) addProgram(program, *b.key);
    program->release();
    if (!ok) {
      // Programs built before the failing one go too, as do any added by hand.
      purge();
      return false;
    }
  }
  return true;
}

GLProgram* ShaderCache::programForKey(const std::string& key) const { return m_programs.find(key); }

void ShaderCache::addProgram(GLProgram* program, const std::string& key) { m_programs.add(program, key); }

void ShaderCache::purge() {
  // Holders elsewhere keep the object; it must not answer a name the next context reuses.
  for (auto& entry : m_programs.items()) {
    // The GL name has to be read before lose() makes the object give it up.
    glstate::deleteProgram(entry.second->getProgram());
    entry.second->lose();
  }
  m_programs.clear();
}

}  // namespace eng
