// Anchors: one of nine named points of the visible screen, of a node's own box or of a
// rectangle, plus an offset. Screens place every element with it.
#pragma once
#include "engine/Geometry.h"

namespace eng {
class Node;
}

class ScreenHelper {
public:
  // Fixed underlying type: scripts may pass any number, and anything outside 0-8 means none.
  enum OrientateType : int {
    OrientateLeft = 0,
    OrientateRight = 1,
    OrientateTop = 2,
    OrientateBottom = 3,
    OrientateCenter = 4,
    OrientateLeftTop = 5,
    OrientateRightTop = 6,
    OrientateLeftBottom = 7,
    OrientateRightBottom = 8,
    OrientateMax = 9,
  };

  // The anchor of the visible rectangle plus the offset.
  static eng::Point GetPoint(OrientateType anchor, const eng::Point& offset = eng::Point());
  // In the node's own coordinates; a null node means the screen, an empty box the offset alone.
  static eng::Point GetPoint(eng::Node* node, OrientateType anchor, const eng::Point& offset = eng::Point());
  // An anchor outside 0-8 gives the offset alone.
  static eng::Point GetPoint(const eng::Rect& rect, OrientateType anchor, const eng::Point& offset = eng::Point());

  static eng::Point left(const eng::Rect& rect);
  static eng::Point right(const eng::Rect& rect);
  static eng::Point top(const eng::Rect& rect);
  static eng::Point bottom(const eng::Rect& rect);
  static eng::Point center(const eng::Rect& rect);
  static eng::Point leftTop(const eng::Rect& rect);
  static eng::Point rightTop(const eng::Rect& rect);
  static eng::Point leftBottom(const eng::Rect& rect);
  static eng::Point rightBottom(const eng::Rect& rect);

  // The size of the visible rectangle (VisibleRect).
  static eng::Size viewSize();
};
