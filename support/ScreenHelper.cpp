/*
 * Places things relative to nine anchor points of a rectangle: corners, edge middles and centre.
 * The GetPoint overloads differ only in where the rectangle comes from (the visible area, a node's
 * content size or the caller) and end in the same anchor lookup plus an offset. The y axis points
 * up, so top means the larger y.
 */
#include "support/ScreenHelper.h"
#include "engine/Node.h"
#include "support/VisibleRect.h"

namespace {

// For origin (10, 20) and size 100 x 40, OrientateLeft gives (10, 40) and OrientateRightTop gives
// (110, 60). An unknown anchor gives (0, 0), not the rectangle's origin.
eng::Point anchorOf(const eng::Rect& r, int anchor) {
  const float x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
  switch (anchor) {
    case ScreenHelper::OrientateLeft: return eng::Point(x, y + h / 2);
    case ScreenHelper::OrientateRight: return eng::Point(x + w, y + h / 2);
    case ScreenHelper::OrientateTop: return eng::Point(x + w / 2, y + h);
    case ScreenHelper::OrientateBottom: return eng::Point(x + w / 2, y);
    case ScreenHelper::OrientateCenter: return eng::Point(x + w / 2, y + h / 2);
    case ScreenHelper::OrientateLeftTop: return eng::Point(x, y + h);
    case ScreenHelper::OrientateRightTop: return eng::Point(x + w, y + h);
    case ScreenHelper::OrientateLeftBottom: return eng::Point(x, y);
    case ScreenHelper::OrientateRightBottom: return eng::Point(x + w, y);
    default: return eng::Point(0, 0);
  }
}

}  // namespace

eng::Size ScreenHelper::viewSize() { return VisibleRect::getVisibleRect().size; }

eng::Point ScreenHelper::GetPoint(OrientateType anchor, const eng::Point& offset) {
  return GetPoint(VisibleRect::getVisibleRect(), anchor, offset);
}

eng::Point ScreenHelper::GetPoint(eng::Node* node, OrientateType anchor, const eng::Point& offset) {
  // Without a node the visible area is the reference.
  if (!node) return GetPoint(anchor, offset);
  const eng::Size& size = node->getContentSize();
  // A node with no width or no height has no usable anchors, so the offset alone is the answer.
  if (size.width == 0 || size.height == 0) return offset;
  // The rectangle starts at 0,0, so the result is relative to the node's own lower left corner and
  // ignores where the node stands.
  return GetPoint(eng::Rect(0, 0, size.width, size.height), anchor, offset);
}

eng::Point ScreenHelper::GetPoint(const eng::Rect& rect, OrientateType anchor, const eng::Point& offset) {
  return anchorOf(rect, anchor) + offset;
}

// These shorthands take no offset and keep the rectangle's origin in the result.
eng::Point ScreenHelper::left(const eng::Rect& r) { return anchorOf(r, OrientateLeft); }
eng::Point ScreenHelper::right(const eng::Rect& r) { return anchorOf(r, OrientateRight); }
eng::Point ScreenHelper::top(const eng::Rect& r) { return anchorOf(r, OrientateTop); }
eng::Point ScreenHelper::bottom(const eng::Rect& r) { return anchorOf(r, OrientateBottom); }
eng::Point ScreenHelper::center(const eng::Rect& r) { return anchorOf(r, OrientateCenter); }
eng::Point ScreenHelper::leftTop(const eng::Rect& r) { return anchorOf(r, OrientateLeftTop); }
eng::Point ScreenHelper::rightTop(const eng::Rect& r) { return anchorOf(r, OrientateRightTop); }
eng::Point ScreenHelper::leftBottom(const eng::Rect& r) { return anchorOf(r, OrientateLeftBottom); }
eng::Point ScreenHelper::rightBottom(const eng::Rect& r) { return anchorOf(r, OrientateRightBottom); }
