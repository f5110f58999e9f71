/*
 * Keeps one textured quad up to date and draws it, or leaves it for a batch node to collect.
 * Setters store their value and at once recompute the part of the quad that depends on it:
 * positions, texture coordinates or colours, so drawing does no geometry work. The factories and
 * initialisers all end in the same texture-and-rectangle setup, and a sprite frame is then applied
 * over it. Frames are copied by value: the sprite retains the texture but not the frame.
 */
#include "engine/Sprite.h"
#include <utility>
#include "engine/Director.h"
#include "engine/Factory.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/Log.h"

namespace eng {

Sprite* Sprite::create() { return createWith<Sprite>(); }

Sprite* Sprite::createWithTexture(Texture2D* texture) {
  if (!texture) return nullptr;
  Sprite* s = new Sprite;
  if (!s->initWithTexture(texture)) {
    s->release();
    return nullptr;
  }
  return autoreleased(s);
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  if (!texture) return nullptr;
  Sprite* s = new Sprite;
  if (!s->initWithTexture(texture, rect, rotated)) {
    s->release();
    return nullptr;
  }
  return autoreleased(s);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame, bool) {
  if (!frame) return nullptr;
  return createWith<Sprite>(frame);
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name, bool) {
  return createWithSpriteFrame(name.empty() ? nullptr : SpriteFrameCache::shared()->spriteFrameByName(name));
}

Sprite* Sprite::createWithSpriteFrameName(const char* name, bool flag) {
  return name ? createWithSpriteFrameName(std::string(name), flag) : nullptr;
}

Sprite::Sprite() { m_anchorPoint = Point(0.5f, 0.5f); }

Sprite::~Sprite() {
  if (m_texture) m_texture->release();
}

bool Sprite::init() { return initWithTexture(nullptr, Rect(), false); }

bool Sprite::initWithTexture(Texture2D* texture) {
  Rect rect;
  if (texture) rect.size = texture->getContentSize();
  return initWithTexture(texture, rect, false);
}

// Flips and trim offset are reset first because the quad updates below read them. The texture
// comes before the rectangle, since texture coordinates are computed from both.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  setAnchorPoint(Point(0.5f, 0.5f));
  m_flipX = m_flipY = false;
  m_unflippedOffset = Point();
  setTexture(texture);
  setTextureRect(rect, rotated, rect.size);
  return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
  if (!frame) return false;
  bool ok = initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated());
  // The call above made the content size the trimmed rectangle; this sets the frame's offset and
  // untrimmed size.
  setDisplayFrame(frame);
  return ok;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
  return initWithSpriteFrame(name.empty() ? nullptr : SpriteFrameCache::shared()->spriteFrameByName(name));
}

void Sprite::setTexture(Texture2D* texture) {
  // A batch draws all its quads with one texture, so only setting the same texture again passes
  // here.
  if (texture != m_texture && getBatchNode()) {
    eng::logError("sprite: a batched sprite keeps its batch's texture");
    return;
  }
  assignRetained(m_texture, texture);
  updateBlendFunc();
  updateTextureCoords();
}

// Runs on each setTexture and overwrites a blend function or opacity mode set by hand, so set
// those after the texture. A null texture counts as not premultiplied.
void Sprite::updateBlendFunc() {
  bool premultiplied = m_texture && m_texture->hasPremultipliedAlpha();
  m_blend = premultiplied ? BlendFunc::alphaPremultiplied() : BlendFunc::alphaNonPremultiplied();
  m_opacityModifyRGB = premultiplied;
  updateColor();
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
  m_rect = rect;
  m_rectRotated = rotated;
  // Must precede updateVertices, which centres the rectangle within the content size.
  setContentSize(untrimmedSize);
  updateTextureCoords();
  updateVertices();
}

// Centres the trimmed rectangle in the content size, then shifts it by the offset, mirrored on a
// flipped axis. With content 100x80, rectangle 60x40 and offset (5,-10) the corners are (25,10)
// and (85,50); flipped in x they become (15,10) and (75,50).
void Sprite::updateVertices() {
  Point offset = m_unflippedOffset;
  if (m_flipX) offset.x = -offset.x;
  if (m_flipY) offset.y = -offset.y;
  float x1 = offset.x + (m_contentSize.width - m_rect.size.width) / 2;
  float y1 = offset.y + (m_contentSize.height - m_rect.size.height) / 2;
  float x2 = x1 + m_rect.size.width, y2 = y1 + m_rect.size.height;
  m_quad.bl.x = x1; m_quad.bl.y = y1;
  m_quad.br.x = x2; m_quad.br.y = y1;
  m_quad.tl.x = x1; m_quad.tl.y = y2;
  m_quad.tr.x = x2; m_quad.tr.y = y2;
}

void Sprite::updateTextureCoords() {
  // Without a texture or with a zero dimension the old coordinates stay, which also avoids
  // dividing by zero.
  if (!m_texture || !m_texture->getPixelsWide() || !m_texture->getPixelsHigh()) return;
  // The rectangle is in points while the texture's size is in pixels, so it is scaled before being
  // divided.
  float scale = Director::shared()->getContentScaleFactor();
  Rect r(m_rect.origin.x * scale, m_rect.origin.y * scale, m_rect.size.width * scale, m_rect.size.height * scale);
  float w = static_cast<float>(m_texture->getPixelsWide()), h = static_cast<float>(m_texture->getPixelsHigh());
  // Stored rotated, a quarter turn clockwise, the sprite's width runs down the texture and
  // the flips change axes.
  const bool rot = m_rectRotated;
  // For a rotated rectangle at (10,20) sized 30x40 in a 100x100 texture at scale 1, the height 40
  // runs across: left 0.1, right 0.5, top 0.2, bottom 0.5.
  float left = r.origin.x / w, right = (r.origin.x + (rot ? r.size.height : r.size.width)) / w;
  float top = r.origin.y / h, bottom = (r.origin.y + (rot ? r.size.width : r.size.height)) / h;
  if (rot ? m_flipY : m_flipX) std::swap(left, right);
  if (rot ? m_flipX : m_flipY) std::swap(top, bottom);
  auto uv = [](TexVertex& v, float u, float t) { v.u = u; v.v = t; };
  // Going from bl to br moves down the texture when rotated: in the example above bl is (0.1,0.2),
  // br (0.1,0.5), tl (0.5,0.2) and tr (0.5,0.5).
  uv(m_quad.bl, left, rot ? top : bottom);
  uv(m_quad.br, rot ? left : right, bottom);
  uv(m_quad.tl, rot ? right : left, top);
  uv(m_quad.tr, right, rot ? bottom : top);
}

void Sprite::updateColor() {
  Color4B c(m_color.r, m_color.g, m_color.b, m_opacity);
  // Premultiplied blending does not scale the source colour by alpha, so it is done here, rounding
  // down: red 200 at opacity 128 becomes 100. m_color keeps the full value, so repeated fades lose
  // nothing.
  if (m_opacityModifyRGB) {
    c.r = static_cast<uint8_t>(c.r * m_opacity / 255);
    c.g = static_cast<uint8_t>(c.g * m_opacity / 255);
    c.b = static_cast<uint8_t>(c.b * m_opacity / 255);
  }
  m_quad.bl.color = m_quad.br.color = m_quad.tl.color = m_quad.tr.color = c;
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
  if (!frame) return;
  m_unflippedOffset = frame->getOffset();
  // Skipping an unchanged texture keeps a custom blend function through an animation whose frames
  // share one texture.
  if (frame->getTexture() != m_texture) setTexture(frame->getTexture());
  setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

// Compares values rather than pointers, so a different frame object with the same contents also
// matches. The original size is not compared.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
  return frame && frame->getTexture() == m_texture && frame->getRect() == m_rect &&
         frame->isRotated() == m_rectRotated && frame->getOffset() == m_unflippedOffset;
}

SpriteFrame* Sprite::displayFrame() const {
  return SpriteFrame::createWithTexture(m_texture, m_rect, m_rectRotated, m_unflippedOffset, m_contentSize);
}

// A flip changes the vertices as well as the texture coordinates, because a trimmed picture's
// offset has to be mirrored with it.
void Sprite::setFlipX(bool flip) {
  if (flip == m_flipX) return;
  m_flipX = flip;
  updateTextureCoords();
  updateVertices();
}

void Sprite::setFlipY(bool flip) {
  if (flip == m_flipY) return;
  m_flipY = flip;
  updateTextureCoords();
  updateVertices();
}

void Sprite::setColor(const Color3B& color) {
  m_color = color;
  updateColor();
}

void Sprite::setOpacity(uint8_t opacity) {
  m_opacity = opacity;
  updateColor();
}

void Sprite::setOpacityModifyRGB(bool value) {
  m_opacityModifyRGB = value;
  updateColor();
}

// Outside a batch any node is accepted; the texture rule holds only once an ancestor batch is
// found.
void Sprite::addChild(Node* child, int zOrder, int tag) {
  Sprite* sprite = dynamic_cast<Sprite*>(child);
  // The batch is looked for only when the child could break its rule: the walk costs casts.
  if ((!sprite || sprite->getTexture() != m_texture) && getBatchNode()) {
    eng::logError("sprite: a batched sprite takes only sprites of its texture as children");
    return;
  }
  Node::addChild(child, zOrder, tag);
}

// A plain node between the sprite and a batch ends the search with null, since that node is not a
// batch itself.
SpriteBatchNode* Sprite::getBatchNode() const {
  // Sprites all the way up to the batch node: one cast a level.
  for (Node* p = m_parent; p; p = p->getParent()) {
    if (dynamic_cast<Sprite*>(p)) continue;
    return dynamic_cast<SpriteBatchNode*>(p);
  }
  return nullptr;
}

void Sprite::draw() {
  // Batched sprites are drawn by their batch node, which never visits them.
  if (!m_texture || !m_texture->checkTextrue()) return;
  Renderer::drawQuads(m_texture, nullptr, m_blend, &m_quad, 1);
}

}  // namespace eng
