/*
 * Draws children through a mask in the stencil buffer, with one bit for each nesting level. A
 * visit takes the next level, saves the GL stencil state, resets its bit over the whole surface,
 * lets drawStencil() mark the shape, draws the children against the bits of all open levels, and
 * then puts state and level back. The level counter is shared by all clipping nodes, so each
 * increment must be matched by a decrement. The stencil is held outside the child list, which is
 * why the lifecycle handlers forward to it.
 */
#include "engine/ClippingNode.h"
#include <GLES2/gl2.h>
#include "engine/ColorPass.h"
#include "engine/Factory.h"
#include "engine/GLProgram.h"
#include "engine/MatrixStack.h"
#include "engine/Renderer.h"
#include "engine/ShaderCache.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/Log.h"

namespace eng {

namespace {

// The stencil bits of the current surface.
int stencilBits() {
  GLint bits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &bits);
  return bits;
}

int g_layer = -1;  // the innermost clipping level being drawn
bool g_warned = false;

// Every sprite of a subtree draws with the program while it lives (the textures' own return after).
class ProgramSwap {
public:
  ProgramSwap(Node* root, GLProgram* program) {
    if (program) collect(root, program);
  }
  ~ProgramSwap() {
    for (auto& s : m_saved) {
      s.first->setShaderProgram(s.second);
      s.first->release();
      if (s.second) s.second->release();
    }
  }

private:
  // Follows children only, so the stencil of a clipping node inside the subtree, being no child,
  // keeps its own program.
  void collect(Node* n, GLProgram* program) {
    if (auto* sprite = dynamic_cast<Sprite*>(n)) {
      if (Texture2D* t = sprite->getTexture()) {
        // The references on the texture and its old program keep both alive until the destructor
        // runs, whatever the drawing in between lets go of.
        t->retain();
        GLProgram* old = t->getShaderProgram();
        if (old) old->retain();
        m_saved.emplace_back(t, old);
        t->setShaderProgram(program);
      }
    }
    for (Node* c : n->getChildren()) collect(c, program);
  }
  std::vector<std::pair<Texture2D*, GLProgram*>> m_saved;
};

}  // namespace

ClippingNode* ClippingNode::create() { return createWith<ClippingNode>(nullptr); }
ClippingNode* ClippingNode::create(Node* stencil) { return createWith<ClippingNode>(stencil); }

ClippingNode* ClippingNode::createSpriteFrameName(const char* name) {
  Sprite* stencil = name && *name ? Sprite::createWithSpriteFrameName(name) : nullptr;
  return stencil ? create(stencil) : nullptr;
}

void ClippingNode::setColor(const Color3B& color) {
  m_color = color;
  passColor(this, m_color);
}

void ClippingNode::setOpacity(uint8_t opacity) {
  m_opacity = opacity;
  passOpacity(this, m_opacity);
}

void ClippingNode::setOpacityModifyRGB(bool value) {
  m_opacityModifyRGB = value;
  passOpacityModifyRGB(this, m_opacityModifyRGB);
}

ClippingNode::~ClippingNode() {
  if (m_stencil) {
    if (m_stencil->isRunning()) m_stencil->onExit();
    m_stencil->release();
  }
}

bool ClippingNode::init(Node* stencil) {
  setStencil(stencil);
  return true;
}

void ClippingNode::setStencil(Node* stencil) {
  if (stencil == m_stencil) return;
  // Retained before the old stencil is released, because the new one may be held only by the old
  // one, for example as its child.
  if (stencil) stencil->retain();
  if (m_stencil) {
    if (m_stencil->isRunning()) m_stencil->onExit();
    m_stencil->release();
  }
  m_stencil = stencil;
  // A stencil set while the node is running has missed both enter calls, so it gets them here, in
  // their usual order.
  if (m_stencil && m_running) {
    m_stencil->onEnter();
    m_stencil->onEnterTransitionDidFinish();
  }
}

// The stencil is no child, but it runs (its actions, its schedules) with the node.
void ClippingNode::onEnter() {
  Node::onEnter();
  if (m_stencil) m_stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
  Node::onEnterTransitionDidFinish();
  if (m_stencil) m_stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
  if (m_stencil) m_stencil->onExitTransitionDidStart();
  Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
  // The check keeps a stencil that is not running from being told to exit again.
  if (m_stencil && m_stencil->isRunning()) m_stencil->onExit();
  Node::onExit();
}

void ClippingNode::drawStencil() {
  MatrixStack& mv = MatrixStack::modelView();
  mv.push();
  // The stencil is drawn outside Node::visit(), so the node's own transform has to be applied here
  // for the mask to move with the children.
  transform();
  GLProgram* alphaTest = nullptr;
  if (m_alphaThreshold < 1) {
    alphaTest = ShaderCache::shared()->programForKey(kShaderPositionTextureColorAlphaTest);
    if (alphaTest) {
      // The program must be current first, since glUniform1f writes to the program in use.
      alphaTest->use();
      glUniform1f(alphaTest->getUniformLocation("u_alphaValue"), m_alphaThreshold);
    }
  }
  {
    ProgramSwap swap(m_stencil, alphaTest);
    m_stencil->visit();
  }
  mv.pop();
}

void ClippingNode::visit() {
  if (!m_stencil || !m_stencil->isVisible() || !Renderer::isReady() || !isCanDraw()) {
    // No stencil: nothing shows unless inverted (everything then does).
    if (!m_stencil && !m_inverted) return;
    Node::visit();
    return;
  }
  int bits = stencilBits();
  // With 8 bits the levels 0 to 7 are drawn clipped, and a ninth, arriving with g_layer at 7, is
  // not. A surface without stencil bits ends here at the first level.
  if (g_layer + 1 >= bits) {
    if (!g_warned) eng::logError("clipping node: no stencil bit left (%d bits); drawn unclipped", bits);
    g_warned = true;
    Node::visit();
    return;
  }
  ++g_layer;
  // At the third level g_layer is 2, so bit is 4, below is 3 and withBelow is 7.
  const GLuint bit = 1u << g_layer;
  const GLuint below = bit - 1;        // the enclosing levels
  const GLuint withBelow = bit | below;

  Renderer::flush();  // held-back quads are drawn under the stencil state they were drawn in
  // Read back so that an enclosing clipping node finds its own test again for the children it has
  // yet to draw.
  GLboolean wasOn = glIsEnabled(GL_STENCIL_TEST);
  GLint oldWriteMask = 0, oldFunc = 0, oldRef = 0, oldValueMask = 0, oldFail = 0, oldZFail = 0, oldZPass = 0;
  glGetIntegerv(GL_STENCIL_WRITEMASK, &oldWriteMask);
  glGetIntegerv(GL_STENCIL_FUNC, &oldFunc);
  glGetIntegerv(GL_STENCIL_REF, &oldRef);
  glGetIntegerv(GL_STENCIL_VALUE_MASK, &oldValueMask);
  glGetIntegerv(GL_STENCIL_FAIL, &oldFail);
  glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &oldZFail);
  glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &oldZPass);

  glEnable(GL_STENCIL_TEST);
  // Only this level's bit can be written, which leaves the masks of the enclosing levels intact.
  glStencilMask(bit);
  // This level's bit over the whole surface: 0 (or 1 inverted), whatever a sibling left.
  glStencilFunc(GL_NEVER, static_cast<GLint>(bit), bit);
  // GL_NEVER fails every fragment, so no colour is written and only the first operation, the one
  // for a failed test, takes effect. GL_REPLACE stores the reference value, which is the bit
  // itself.
  glStencilOp(m_inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
  // With both matrices at identity the rectangle from -1 to 1 is in clip space and fills the
  // viewport, wherever the node or the camera is.
  MatrixStack::projection().push();
  MatrixStack::projection().loadIdentity();
  MatrixStack::modelView().push();
  MatrixStack::modelView().loadIdentity();
  Renderer::drawSolidRect(Rect(-1, -1, 2, 2), Color4B(255, 255, 255, 255), false);
  MatrixStack::modelView().pop();
  MatrixStack::projection().pop();
  // The stencil's shape sets the bit (clears it, inverted); nothing reaches the colours.
  glStencilFunc(GL_NEVER, static_cast<GLint>(bit), bit);
  glStencilOp(m_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
  drawStencil();

  // The children where this level and every enclosing one are set.
  Renderer::flush();
  glStencilMask(0);
  // Writing is off, so the children cannot damage the mask. At the third level a pixel holding 7
  // passes, while one holding 5 fails because the second level's bit is missing.
  glStencilFunc(GL_EQUAL, static_cast<GLint>(withBelow), withBelow);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  Node::visit();
  // The children's last held-back quads have to go out before the old test returns, or they would
  // be drawn without this clip.
  Renderer::flush();

  glStencilFunc(static_cast<GLenum>(oldFunc), oldRef, static_cast<GLuint>(oldValueMask));
  glStencilOp(static_cast<GLenum>(oldFail), static_cast<GLenum>(oldZFail), static_cast<GLenum>(oldZPass));
  glStencilMask(static_cast<GLuint>(oldWriteMask));
  if (!wasOn) glDisable(GL_STENCIL_TEST);
  // Given back last. The next sibling takes the same bit again, which is why each visit begins by
  // resetting it.
  --g_layer;
}

}  // namespace eng
