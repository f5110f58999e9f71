// The visible part of the design area (the engine view's visible origin and size), taken from
// the view on first use and kept; read again while it is still 0 by 0 (no view yet). The
// points are the nine anchors of that rectangle.
#pragma once
#include "engine/Geometry.h"

class VisibleRect {
public:
  static const eng::Rect& getVisibleRect();
  static eng::Point left();
  static eng::Point right();
  static eng::Point top();
  static eng::Point bottom();
  static eng::Point center();
  static eng::Point leftTop();
  static eng::Point rightTop();
  static eng::Point leftBottom();
  static eng::Point rightBottom();
};
