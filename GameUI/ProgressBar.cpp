/*
 * Wraps an engine progress timer in a node and forwards settings to it. Init has to succeed first:
 * until then the setters do nothing and the getters return a default point.
 */
#include "GameUI/ProgressBar.h"
#include "GameUI/FrameSprites.h"
#include "engine/Factory.h"
#include "engine/Sprite.h"

CProgressBar* CProgressBar::create(const char* barFrame, const char* backgroundFrame, bool backgroundBelow) {
  return create(zorui::trimmedFrameSprite(barFrame), zorui::trimmedFrameSprite(backgroundFrame), backgroundBelow);
}

CProgressBar* CProgressBar::create(eng::Sprite* bar, eng::Sprite* background, bool backgroundBelow) {
  return eng::createWith<CProgressBar>(bar, background, backgroundBelow);
}

bool CProgressBar::Init(eng::Sprite* bar, eng::Sprite* background, bool backgroundBelow) {
  if (m_initialised) return false;
  eng::ProgressTimer* timer = eng::ProgressTimer::create(bar);
  // Nothing has been attached yet, so a failed Init leaves the node unchanged and may be tried
  // again.
  if (!timer) return false;
  // Below, both children have z-order 0 and being added first puts the background behind;
  // otherwise z-order 1 puts it in front.
  if (background) addChild(background, backgroundBelow ? 0 : 1);
  addChild(timer, 0);
  m_timer = timer;
  m_initialised = true;
  return true;
}

void CProgressBar::setType(int type) {
  // Other numbers are dropped before the cast, so the timer gets no value outside 0 and 1.
  if (m_timer && (type == 0 || type == 1)) m_timer->setType(static_cast<eng::ProgressTimerType>(type));
}

void CProgressBar::setPercentage(float percentage) {
  if (m_timer) m_timer->setPercentage(percentage);
}

void CProgressBar::setReverseProgress(bool reverse) {
  if (m_timer) m_timer->setReverseProgress(reverse);
}

void CProgressBar::setMidpoint(const eng::Point& midpoint) {
  if (m_timer) m_timer->setMidpoint(midpoint);
}

eng::Point CProgressBar::getMidpoint() const { return m_timer ? m_timer->getMidpoint() : eng::Point(); }

void CProgressBar::setBarChangeRate(const eng::Point& rate) {
  if (m_timer) m_timer->setBarChangeRate(rate);
}

eng::Point CProgressBar::getBarChangeRate() const { return m_timer ? m_timer->getBarChangeRate() : eng::Point(); }
