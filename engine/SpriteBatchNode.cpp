/*
 * Collects the quads of a tree of sprites into one atlas and draws them together. On each draw the
 * atlas is emptied, the tree is walked depth first, and each visible sprite's quad is appended
 * after its corners are moved into the batch's space. The batch's own transform goes on the
 * model-view stack instead, so it applies to all quads at once.
 */
#include "engine/SpriteBatchNode.h"
#include "engine/MatrixStack.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureAtlas.h"
#include "engine/TextureCache.h"
#include "engine/Log.h"

namespace eng {

namespace {

// Only the position changes; texture coordinates and colour are carried over from the sprite's
// quad.
TexVertex moved(const TexVertex& v, const AffineTransform& t) {
  TexVertex out = v;
  Point p = t.apply(Point(v.x, v.y));
  out.x = p.x;
  out.y = p.y;
  return out;
}

}  // namespace

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, unsigned capacity) {
  if (!texture) return nullptr;
  SpriteBatchNode* batch = new SpriteBatchNode;
  if (!batch->initWithTexture(texture, capacity)) {
    batch->release();
    return nullptr;
  }
  return autoreleased(batch);
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& path, unsigned capacity) {
  // A null texture from the cache passes through and gives a null batch.
  return createWithTexture(TextureCache::shared()->addImage(path), capacity);
}

SpriteBatchNode::~SpriteBatchNode() {
  if (m_atlas) m_atlas->release();
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, unsigned capacity) {
  if (!texture) return false;
  // Initialising again replaces the atlas, so pointers from getTextureAtlas must not be kept
  // across it.
  if (m_atlas) m_atlas->release();
  m_atlas = new TextureAtlas;
  m_atlas->initWithTexture(texture, capacity);
  m_blend = texture->hasPremultipliedAlpha() ? BlendFunc::alphaPremultiplied() : BlendFunc::alphaNonPremultiplied();
  return true;
}

Texture2D* SpriteBatchNode::getTexture() const { return m_atlas ? m_atlas->getTexture() : nullptr; }

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag) {
  Sprite* sprite = dynamic_cast<Sprite*>(child);
  if (!sprite || sprite->getTexture() != getTexture()) {
    eng::logError("sprite batch: only sprites of the batch's texture can be added");
    return;
  }
  Node::addChild(child, zOrder, tag);
}

// Children are not visited, or they would be drawn a second time on their own. Each push needs its
// pop on the way out, hence the early return before it.
void SpriteBatchNode::visit() {
  if (!isCanDraw()) return;
  MatrixStack& mv = MatrixStack::modelView();
  mv.push();
  transform();
  beforeDraw();
  draw();
  afterDraw();
  mv.pop();
}

void SpriteBatchNode::gather(Node* node, const AffineTransform& parentToBatch) {
  Sprite* sprite = dynamic_cast<Sprite*>(node);
  // An invisible sprite hides its whole subtree, because the walk stops before its children.
  if (!sprite || !sprite->isVisible()) return;
  AffineTransform t = parentToBatch.after(sprite->nodeToParentTransform());
  // Children behind (negative z) first, then the sprite, then the rest, as a visit draws.
  const std::vector<Node*>& children = sprite->getChildren();
  size_t i = 0;
  // The loop stops at the first child with z of zero or more, so it relies on the children being
  // ordered by z.
  for (; i < children.size() && children[i]->getZOrder() < 0; ++i) gather(children[i], t);
  if (sprite->getTexture()) {
    const TexQuad& q = sprite->getQuad();
    // Inserting at the current total appends, so walk order becomes draw order.
    m_atlas->insertQuad(TexQuad{moved(q.bl, t), moved(q.br, t), moved(q.tl, t), moved(q.tr, t)},
                        m_atlas->getTotalQuads());
  }
  for (; i < children.size(); ++i) gather(children[i], t);
}

void SpriteBatchNode::draw() {
  if (!m_atlas) return;
  m_atlas->removeAllQuads();
  for (Node* child : getChildren()) gather(child, AffineTransform::identity());
  m_atlas->drawQuads(m_blend);
}

}  // namespace eng
