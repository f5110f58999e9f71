/*
 * Runs a two-state switch whose thumb is dragged along a background. Touches move the thumb
 * through setThumbPos, which keeps it on its track; on release, setStatus stores the state and
 * starts a short move to the matching end. The pressed look lasts until that move ends and settled
 * clears it.
 */
#include "GameUI/ZorSwitch.h"
#include <algorithm>
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

CZorSwitch* CZorSwitch::createWithSprite(eng::Sprite* background, eng::Sprite* thumb) {
  CZorSwitch* s = new CZorSwitch;
  if (!s->initWithSprites(background, thumb)) {
    s->release();
    return nullptr;
  }
  return eng::autoreleased(s);
}

CZorSwitch* CZorSwitch::createWithSpriteFrameName(const char* background, const char* thumb) {
  eng::Sprite* b = spriteOfFrame(background);
  eng::Sprite* t = spriteOfFrame(thumb);
  if (!b || !t) return nullptr;
  return createWithSprite(b, t);
}

CZorSwitch::CZorSwitch() {}

bool CZorSwitch::initWithSprites(eng::Sprite* background, eng::Sprite* thumb) {
  if (!initTrack(background, thumb)) return false;
  if (thumb) {
    thumb->setPosition(0, m_contentSize.height / 2);
    addChild(thumb);
  }
  setThumbPos(eng::Point(0, 0));
  return true;
}

// Only x is taken from p; the thumb keeps its own height, so callers can pass 0 for y.
void CZorSwitch::setThumbPos(const eng::Point& p) {
  if (!m_thumb) return;
  float x = std::min(std::max(p.x, m_leftOffset), travelEnd());
  m_thumb->setPosition(x, m_thumb->getPositionY());
}

void CZorSwitch::needsLayout() {
  ZorThumbTrack::needsLayout();
  if (m_thumb) setThumbPos(m_thumb->getPosition());
}

// The status is stored even when there are no sprites to move. A status equal to the on side rests
// at the left end, the other at the right.
void CZorSwitch::setStatus(bool status) {
  m_status = status;
  if (!m_thumb || !m_background) return;
  float target = status == m_onSide ? m_leftOffset : travelEnd();
  // MoveBy is relative to where the thumb is now. A settle still running would add its own
  // distance and carry the thumb past the end.
  m_thumb->stopActionByTag(kSettleTag);
  eng::Action* settle = eng::Sequence::create(
      {eng::MoveBy::create(kSettleSeconds, eng::Point(target - m_thumb->getPositionX(), 0)),
       eng::CallFunc::create(this, eng::method(&CZorSwitch::settled))});
  settle->setTag(kSettleTag);
  m_thumb->runAction(settle);
}

void CZorSwitch::settled() {
  setThumbColor(false);
  setSelected(false);
}

// Just the thumb counts as touchable, not the background. The test runs in the parent's space:
// with the switch at x 100 and a thumb 40 wide at 30, it spans 110 to 150.
bool CZorSwitch::isTouchInside(eng::Touch* touch) {
  if (!m_thumb) return false;
  eng::Point p = m_parent ? m_parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
  eng::Rect own = getBoundingBox();
  const eng::Size& t = m_thumb->getContentSize();
  eng::Rect thumb(own.origin.x + m_thumb->getPositionX() - t.width / 2,
                  own.origin.y + m_thumb->getPositionY() - t.height / 2, t.width, t.height);
  return thumb.containsPoint(p);
}

bool CZorSwitch::touchBegan(eng::Touch* touch) {
  eng::Retained hold(this);
  if (!ZorThumbTrack::touchBegan(touch)) return false;
  if (!isTouchInside(touch) || !isEnabled() || !isVisible()) return false;
  eng::Point location = locationFromTouch(touch);
  setSelected(true);
  setThumbColor(true);
  // Remembers where the thumb was gripped so it does not jump to the finger. Gripped at 38 with
  // the thumb at 30, the offset is 8, and a finger at 60 puts the thumb at 52.
  m_dragOffset = location.x - m_thumb->getPositionX();
  return true;
}

void CZorSwitch::touchMoved(eng::Touch* touch) {
  setThumbPos(eng::Point(locationFromTouch(touch).x - m_dragOffset, 0));
}

void CZorSwitch::touchEnded(eng::Touch* touch) {
  eng::Retained hold(this);
  if (isSelected() && m_thumb) {
    if (touchCancelling()) {
      setStatus(m_status);  // back to where the status rests
    } else {
      // The nearer half decides, and the exact middle counts as right. Comparing with the on side
      // is the reverse of the rule in setStatus, so the thumb settles at the end it was dropped
      // near.
      bool right = 2 * m_thumb->getPositionX() >= backgroundWidth();
      setStatus(right != m_onSide);
    }
  }
  ZorThumbTrack::touchEnded(touch);
}
