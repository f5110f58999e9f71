/*
 * Stores the description of a picture within a texture and keeps that texture alive. The
 * factories, the copy constructor and direct initialisation all go through one routine, and pixel
 * values are derived from the stored points on request.
 */
#include "engine/SpriteFrame.h"
#include "engine/Director.h"
#include "engine/Factory.h"
#include "engine/Texture2D.h"

namespace eng {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
  return createWithTexture(texture, rect, false, Point(), rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Point& offset, const Size& originalSize) {
  SpriteFrame* frame = new SpriteFrame;
  frame->initWithTexture(texture, rect, rotated, offset, originalSize);
  return autoreleased(frame);
}

// The copy shares the texture and takes its own reference to it, so either frame can be destroyed
// first.
SpriteFrame::SpriteFrame(const SpriteFrame& other) : Object(other) {
  initWithTexture(other.m_texture, other.m_rect, other.m_rotated, other.m_offset, other.m_originalSize);
}

SpriteFrame::~SpriteFrame() {
  if (m_texture) m_texture->release();
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Point& offset,
                                  const Size& originalSize) {
  setTexture(texture);
  m_rect = rect;
  m_rotated = rotated;
  m_offset = offset;
  m_originalSize = originalSize;
  return true;
}

// The destructor releases one reference, so m_texture must be changed through here, not by plain
// assignment.
void SpriteFrame::setTexture(Texture2D* texture) { assignRetained(m_texture, texture); }

// Computed on each call, so it follows a changed scale factor: at scale 2, (10,20) sized 30x40
// gives (20,40) sized 60x80.
Rect SpriteFrame::getRectInPixels() const {
  float s = Director::shared()->getContentScaleFactor();
  return Rect(m_rect.origin.x * s, m_rect.origin.y * s, m_rect.size.width * s, m_rect.size.height * s);
}

Size SpriteFrame::getOriginalSizeInPixels() const {
  float s = Director::shared()->getContentScaleFactor();
  return Size(m_originalSize.width * s, m_originalSize.height * s);
}

}  // namespace eng
