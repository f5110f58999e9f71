/*
 * Builds a control from a background and a thumb sprite and keeps the numbers that bound the
 * thumb's travel. initTrack has to run before the offset setters, since they store a value only
 * once a background exists. The offsets and touch locations are measured against the background's
 * width, which counts as 0 without one.
 */
#include "GameUI/ZorThumbTrack.h"
#include <algorithm>
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "support/Assert.h"

ZorThumbTrack::ZorThumbTrack() { m_touchPriority = GamePriority_Button; }

ZorThumbTrack::~ZorThumbTrack() {
  keep(m_thumb, nullptr);
  keep(m_background, nullptr);
}

// Retains the new sprite before releasing the old one, so passing the sprite already held cannot
// free it.
void ZorThumbTrack::keep(eng::Sprite*& slot, eng::Sprite* sprite) {
  if (sprite) sprite->retain();
  if (slot) slot->release();
  slot = sprite;
}

eng::Sprite* ZorThumbTrack::spriteOfFrame(const char* name) {
  PEL_ASSERT(name);
  return name ? eng::Sprite::createWithSpriteFrameName(name) : nullptr;
}

bool ZorThumbTrack::initTrack(eng::Sprite* background, eng::Sprite* thumb) {
  if (!CZorControl::init()) return false;
  PEL_ASSERT(background);
  PEL_ASSERT(thumb);
  ignoreAnchorPointForPosition(false);
  setTouchEnabled(true);
  setBackgroundSprite(background);
  setThumbSprite(thumb);
  eng::Rect box;
  bool first = true;
  for (eng::Sprite* s : {background, thumb}) {
    if (!s) continue;
    if (first)
      box = s->getBoundingBox();
    else
      box.superimposed(s->getBoundingBox());
    first = false;
  }
  setContentSize(box.size);
  if (background) {
    background->ignoreAnchorPointForPosition(false);
    background->setAnchorPoint(eng::Point(0.5f, 0.5f));
    background->setPosition(m_contentSize.width / 2, m_contentSize.height / 2);
    addChild(background);
  }
  return true;
}

float ZorThumbTrack::backgroundWidth() const { return m_background ? m_background->getContentSize().width : 0; }

// With a background 100 wide and a right offset of 30, an x of 80 is stored as 70, while 100 or
// more leaves the old offset.
void ZorThumbTrack::setLeftOffset(float x) {
  if (m_background && x < backgroundWidth()) m_leftOffset = std::min(x, backgroundWidth() - m_rightOffset);
  needsLayout();
}

void ZorThumbTrack::setRightOffset(float x) {
  if (m_background && x < backgroundWidth()) m_rightOffset = std::min(x, backgroundWidth() - m_leftOffset);
  needsLayout();
}

void ZorThumbTrack::setEnabled(bool enabled) {
  CZorControl::setEnabled(enabled);
  if (m_thumb) m_thumb->setOpacity(enabled ? 255 : 128);
}

// Only x is limited: on a background 200 wide, -15 becomes 0 and 230 becomes 200, while y may lie
// outside.
eng::Point ZorThumbTrack::locationFromTouch(eng::Touch* touch) {
  eng::Point p = convertTouchToNodeSpace(touch);
  p.x = std::max(0.0f, std::min(p.x, backgroundWidth()));
  return p;
}

void ZorThumbTrack::setThumbColor(bool pressed) {
  if (m_thumb) m_thumb->setColor(pressed ? eng::Color3B(166, 166, 166) : eng::Color3B(255, 255, 255));
}
