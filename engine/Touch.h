// One finger on the screen, from down to up: a new object for every finger that goes down.
// Locations are kept in screen coordinates (pixels, y down) and converted to drawing
// coordinates through the director on request. A touch can be marked ignored: it then
// reaches no one-by-one delegate for the rest of its life.
#pragma once
#include <vector>
#include "engine/Geometry.h"
#include "engine/Object.h"

namespace eng {

class Touch : public Object {
public:
  Touch() {}
  int getID() const { return m_id; }
  // Screen coordinates.
  Point getLocationInView() const { return m_point; }
  Point getPreviousLocationInView() const { return m_previous; }
  Point getStartLocationInView() const { return m_start; }
  // Drawing coordinates.
  Point getLocation() const;
  Point getPreviousLocation() const;
  Point getStartLocation() const;
  Point getDelta() const { return getLocation() - getPreviousLocation(); }

  // The host's report of a new screen position; the first one is also the start.
  void setTouchInfo(int id, float x, float y);

  void Ignore() { m_ignored = true; }
  bool IsValid() const { return !m_ignored; }
  // Moves the touch to a point given in drawing coordinates.
  void modifyPoint(float x, float y) { modifyPoint(Point(x, y)); }
  void modifyPoint(const Point& world);

private:
  int m_id = 0;
  bool m_started = false;
  bool m_ignored = false;
  Point m_point, m_previous, m_start;
};

// An ordered set of touches (the order they were reported in); holds one reference to each.
class TouchSet {
public:
  TouchSet() {}
  TouchSet(const TouchSet& other);
  TouchSet& operator=(const TouchSet& other);
  ~TouchSet();
  void add(Touch* touch);  // kept once
  void remove(Touch* touch);
  void clear();
  bool contains(const Touch* touch) const;
  unsigned count() const { return static_cast<unsigned>(m_touches.size()); }
  bool empty() const { return m_touches.empty(); }
  Touch* anyTouch() const { return m_touches.empty() ? nullptr : m_touches.front(); }
  std::vector<Touch*>::const_iterator begin() const { return m_touches.begin(); }
  std::vector<Touch*>::const_iterator end() const { return m_touches.end(); }

private:
  std::vector<Touch*> m_touches;
};

}  // namespace eng
