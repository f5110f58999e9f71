/*
 * Tracks the current, previous and first position of a finger, and keeps reference-counted sets of
 * touches. Positions stay in screen coordinates and pass through the director at each request. A
 * set retains a touch when it enters and releases it when it leaves.
 */
#include "engine/Touch.h"
#include <algorithm>
#include "engine/Director.h"

namespace eng {

Point Touch::getLocation() const { return Director::shared()->convertToGL(m_point); }
Point Touch::getPreviousLocation() const { return Director::shared()->convertToGL(m_previous); }
Point Touch::getStartLocation() const { return Director::shared()->convertToGL(m_start); }

void Touch::setTouchInfo(int id, float x, float y) {
  m_id = id;
  m_previous = m_point;
  m_point = Point(x, y);
  if (!m_started) {
    m_started = true;
    // Reports of (10,20) then (15,20) give a zero delta first, then previous (10,20) with the
    // start still (10,20).
    m_start = m_previous = m_point;
  }
}

void Touch::modifyPoint(const Point& world) {
  m_previous = m_point;
  m_point = Director::shared()->convertToUI(world);
}

TouchSet::TouchSet(const TouchSet& other) : m_touches(other.m_touches) {
  for (Touch* t : m_touches) t->retain();
}

TouchSet& TouchSet::operator=(const TouchSet& other) {
  if (this == &other) return *this;
  // Retained before clear(), which could otherwise release the last reference to a touch that is
  // in both sets.
  for (Touch* t : other.m_touches) t->retain();
  clear();
  m_touches = other.m_touches;
  return *this;
}

TouchSet::~TouchSet() { clear(); }

void TouchSet::add(Touch* touch) {
  if (!touch || contains(touch)) return;
  touch->retain();
  m_touches.push_back(touch);
}

void TouchSet::remove(Touch* touch) {
  auto it = std::find(m_touches.begin(), m_touches.end(), touch);
  if (it == m_touches.end()) return;
  m_touches.erase(it);
  touch->release();
}

void TouchSet::clear() {
  std::vector<Touch*> old;
  // Emptied before the releases, so code run by a release finds no dying touches here.
  old.swap(m_touches);
  for (Touch* t : old) t->release();
}

bool TouchSet::contains(const Touch* touch) const {
  return std::find(m_touches.begin(), m_touches.end(), touch) != m_touches.end();
}

}  // namespace eng
