/*
 * Hands out nine points of one shared rectangle: each point function passes the cached rectangle
 * to the ScreenHelper function of the same name, so all of them use the same origin and size.
 */
#include "support/VisibleRect.h"
#include "engine/Director.h"
#include "support/ScreenHelper.h"

const eng::Rect& VisibleRect::getVisibleRect() {
  static eng::Rect visible;
  // Both sides must be 0 for another read, so a rectangle with either side set stays cached even
  // if the view changes size later.
  if (visible.size.width == 0 && visible.size.height == 0) {
    eng::Director* director = eng::Director::shared();
    visible = eng::Rect(director->getVisibleOrigin(), director->getVisibleSize());
  }
  return visible;
}

eng::Point VisibleRect::left() { return ScreenHelper::left(getVisibleRect()); }
eng::Point VisibleRect::right() { return ScreenHelper::right(getVisibleRect()); }
eng::Point VisibleRect::top() { return ScreenHelper::top(getVisibleRect()); }
eng::Point VisibleRect::bottom() { return ScreenHelper::bottom(getVisibleRect()); }
eng::Point VisibleRect::center() { return ScreenHelper::center(getVisibleRect()); }
eng::Point VisibleRect::leftTop() { return ScreenHelper::leftTop(getVisibleRect()); }
eng::Point VisibleRect::rightTop() { return ScreenHelper::rightTop(getVisibleRect()); }
eng::Point VisibleRect::leftBottom() { return ScreenHelper::leftBottom(getVisibleRect()); }
eng::Point VisibleRect::rightBottom() { return ScreenHelper::rightBottom(getVisibleRect()); }
