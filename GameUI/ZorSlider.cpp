/*
 * Keeps one value and derives the thumb's position and the visible width of the progress picture
 * from it. Touches take the opposite way: valueForLocation turns the finger's x into a value
 * inside the allowed band, and setValue stores it, redraws and fires the event. A press selects
 * the slider, and later moves and the release act on the value only while it stays selected.
 */
#include "GameUI/ZorSlider.h"
#include <algorithm>
#include <cmath>
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "support/Assert.h"

CZorSlider* CZorSlider::createWithSprite(eng::Sprite* background, eng::Sprite* progress, eng::Sprite* thumb) {
  CZorSlider* s = new CZorSlider;
  if (!s->initWithSprites(background, progress, thumb)) {
    s->release();
    return nullptr;
  }
  return eng::autoreleased(s);
}

CZorSlider* CZorSlider::createWithSpriteFrameName(const char* background, const char* progress, const char* thumb) {
  eng::Sprite* b = spriteOfFrame(background);
  eng::Sprite* p = spriteOfFrame(progress);
  eng::Sprite* t = spriteOfFrame(thumb);
  if (!b || !p || !t) return nullptr;
  return createWithSprite(b, p, t);
}

CZorSlider::~CZorSlider() { keep(m_progress, nullptr); }

bool CZorSlider::initWithSprites(eng::Sprite* background, eng::Sprite* progress, eng::Sprite* thumb) {
  PEL_ASSERT(progress);
  if (!initTrack(background, thumb)) return false;
  setProgressSprite(progress);
  float midY = m_contentSize.height / 2;
  if (progress) {
    // Anchored at its left edge, the picture grows to the right as its width changes.
    progress->ignoreAnchorPointForPosition(false);
    progress->setAnchorPoint(eng::Point(0, 0.5f));
    progress->setPosition(0, midY);
    addChild(progress);
  }
  if (thumb) {
    thumb->setPosition(0, midY);
    addChild(thumb);
  }
  m_minimum = 0;
  m_maximum = 1;
  setValue(0, true);
  // The value already starts at 0, so the setValue above returns early; this call is what first
  // places the thumb.
  needsLayout();
  return true;
}

void CZorSlider::setValue(float value, bool notify) {
  // A NaN would pass through the clamp below and never equal the stored value, so it becomes the
  // minimum.
  if (std::isnan(value)) value = m_minimum;
  value = std::min(std::max(value, m_minimum), m_maximum);
  if (value == m_value) return;
  m_value = value;
  // The layout is updated before the event, so handlers see the thumb in its new place.
  needsLayout();
  if (notify) fireControlEvent(SliderEvent_ValueChange, m_value);
}

// This also resets the lower allowed bound, so a narrower band must be set afterwards. A minimum
// at or above the maximum pushes the maximum up: from 0 to 1, a minimum of 5 gives 5 to 6, and a
// value of 0 becomes 5.
void CZorSlider::setMinimumValue(float v) {
  m_minimum = m_minimumAllowed = v;
  if (v >= m_maximum) m_maximum = v + 1;
  setValue(m_value, true);
}

void CZorSlider::setMaximumValue(float v) {
  m_maximum = m_maximumAllowed = v;
  if (v <= m_minimum) m_minimum = v - 1;
  setValue(m_value, true);
}

void CZorSlider::needsLayout() {
  if (!m_thumb || !m_progress || !m_background) return;
  float range = m_maximum - m_minimum;
  float fraction = range > 0 ? (m_value - m_minimum) / range : 0;
  fraction = std::min(std::max(fraction, 0.0f), 1.0f);
  // With a track 200 wide, a left offset of 10 and a value of 0.25 in 0 to 1, the thumb stands at
  // x 60 and the picture is cut, not squeezed, to a width of 60.
  float x = fraction * std::max(trackWidth(), 0.0f) + m_leftOffset;
  m_thumb->setPosition(x, m_thumb->getPositionY());
  eng::Rect r = m_progress->getTextureRect();
  float width = std::max(x, 0.0f);
  m_progress->setTextureRect(eng::Rect(r.origin.x, r.origin.y, width, r.size.height),
                             m_progress->isTextureRectRotated(), eng::Size(width, r.size.height));
}

float CZorSlider::valueForLocation(const eng::Point& p) const {
  float track = trackWidth();
  float a = track > 0 ? m_minimum + (m_maximum - m_minimum) * ((p.x - m_leftOffset) / track) : m_minimum;
  return std::max(std::min(a, m_maximumAllowed), m_minimumAllowed);
}

float CZorSlider::thumbHalfWidth() const { return m_thumb ? m_thumb->getContentSize().width / 2 : 0; }

bool CZorSlider::isTouchInside(eng::Touch* touch) {
  // The bounding box is in the parent's coordinates, so the touch is converted to those and not to
  // the slider's own.
  eng::Point p = m_parent ? m_parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
  eng::Rect box = getBoundingBox();
  box.origin.x -= thumbHalfWidth();
  box.size.width += 2 * thumbHalfWidth();
  return box.containsPoint(p);
}

eng::Rect CZorSlider::getBoundingBoxToWorld() {
  eng::Rect box = ZorThumbTrack::getBoundingBoxToWorld();
  box.origin.x -= thumbHalfWidth();
  box.size.width += 2 * thumbHalfWidth();
  return box;
}

bool CZorSlider::touchBegan(eng::Touch* touch) {
  eng::Retained hold(this);
  if (!ZorThumbTrack::touchBegan(touch)) return false;
  if (!isTouchInside(touch) || !isEnabled() || !isVisible()) return false;
  setSelected(true);
  setThumbColor(true);
  // The thumb jumps to the finger on the press itself, without waiting for a move.
  setValue(valueForLocation(locationFromTouch(touch)), true);
  return true;
}

// The finger may leave the slider during a drag; the value then stops at the band's ends.
void CZorSlider::touchMoved(eng::Touch* touch) {
  eng::Retained hold(this);
  if (isSelected()) setValue(valueForLocation(locationFromTouch(touch)), true);
}

void CZorSlider::touchEnded(eng::Touch* touch) {
  eng::Retained hold(this);
  if (isSelected()) {
    // The thumb's own place read back as a value is the value held in the allowed band; taken
    // directly, so float round trips fire no event. A cancel leaves the value as dragged.
    if (!touchCancelling())
      setValue(std::max(std::min(m_value, m_maximumAllowed), m_minimumAllowed), true);
    setThumbColor(false);
    setSelected(false);
  }
  ZorThumbTrack::touchEnded(touch);
}
