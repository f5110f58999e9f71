/*
 * Scrolls and zooms a container node inside a fixed view by moving and scaling that container.
 * touchBegan claims and retains touches; one finger drags, two pinch. Releasing a moved single
 * finger hands its last drag step to a per-frame fling, after which relocateContainer animates the
 * content back between its ends. The insets come from the view size, container size and scale, so
 * setters that change one of these recompute them. Immediate moves meet in setContentOffset, which
 * tells the delegate.
 */
#include "engine/ScrollView.h"
#include <algorithm>
#include <cmath>
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Factory.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"

namespace eng {

namespace {
// The tag of the container's move while the offset is animated.
constexpr int kAnimatedScrollTag = 0x5C011;

bool finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
float clampf(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }
}  // namespace

ScrollView* ScrollView::create() { return createWith<ScrollView>(); }

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
  return createWith<ScrollView>(viewSize, container);
}

CScrollViewContainer* CScrollViewContainer::create() { return createWith<CScrollViewContainer>(); }

ScrollView::ScrollView() { m_swallows = false; }

ScrollView::~ScrollView() {
  for (Touch* t : m_touches) t->release();
  if (m_container) m_container->release();
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
  if (!(viewSize.width >= 0 && viewSize.height >= 0)) return false;
  if (!container) {
    container = CScrollViewContainer::create();
    if (!container) return false;
    container->setContentSize(viewSize);
  }
  // The container must be in place before setViewSize, whose updateInset reads its size.
  setContainer(container);
  setViewSize(viewSize);
  setTouchMode(TouchMode::OneByOne);
  setTouchEnabled(true);
  setClippingToBounds(true);
  return true;
}

void ScrollView::setContainer(Node* container) {
  if (!container || container == m_container) return;
  // Retained before the old container goes, since the new one might be held only by something
  // inside it.
  container->retain();
  if (m_container) {
    Node::removeChild(m_container, true);
    m_container->release();
  }
  m_container = container;
  // With the anchor respected and at (0, 0), the container's position is its own origin corner,
  // which the offset arithmetic relies on.
  m_container->ignoreAnchorPointForPosition(false);
  m_container->setAnchorPoint(Point(0, 0));
  Node::addChild(m_container, 0, m_container->getTag());
  updateInset();
}

void ScrollView::addChild(Node* child, int zOrder, int tag) {
  if (!child) return;
  if (m_container && child != m_container)
    m_container->addChild(child, zOrder, tag);
  else
    Node::addChild(child, zOrder, tag);
}

// ---- sizes and offsets

void ScrollView::setViewSize(const Size& size) {
  m_viewSize = size;
  Node::setContentSize(size);
  updateInset();
}

void ScrollView::setContentSize(const Size& size) {
  if (!m_container) return;
  m_container->setContentSize(size);
  updateInset();
}

const Size& ScrollView::getContentSize() const {
  return m_container ? m_container->getContentSize() : m_contentSize;
}

// A view 200 wide over a container 500 wide at scale 1 gives 200 - 500 = -300; a container 100
// wide gives +100, above the maximum of 0.
Point ScrollView::minContainerOffset() const {
  if (!m_container) return Point();
  const Size& c = m_container->getContentSize();
  return Point(m_viewSize.width - c.width * m_container->getScaleX(),
               m_viewSize.height - c.height * m_container->getScaleY());
}

Point ScrollView::maxContainerOffset() const { return Point(0, 0); }

// Sets how far a drag or fling may pull. With ends at -300 and 0 and a view 200 wide, the margin
// is 200 * 0.2 = 40 and the insets are -340 and 40.
void ScrollView::updateInset() {
  Point a = minContainerOffset(), b = maxContainerOffset();
  // A container smaller than the view has its minimum above the maximum.
  Point lo(std::min(a.x, b.x), std::min(a.y, b.y)), hi(std::max(a.x, b.x), std::max(a.y, b.y));
  m_maxInset = Point(hi.x + m_viewSize.width * kInsetRatio, hi.y + m_viewSize.height * kInsetRatio);
  m_minInset = Point(lo.x - m_viewSize.width * kInsetRatio, lo.y - m_viewSize.height * kInsetRatio);
}

Point ScrollView::getContentOffset() const { return m_container ? m_container->getPosition() : Point(); }

void ScrollView::notifyScroll() {
  if (m_delegate) m_delegate->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const Point& offset, bool animated) {
  if (!m_container || !finite(offset)) return;
  if (animated) {
    setContentOffsetInDuration(offset, kBounceDuration);
    return;
  }
  Point p = offset;
  if (!m_bounceable) {
    // When the container is smaller than the view it rests at the minimum (top or right edge).
    Point lo = minContainerOffset(), hi = maxContainerOffset();
    p.x = std::max(lo.x, std::min(hi.x, p.x));
    p.y = std::max(lo.y, std::min(hi.y, p.y));
  }
  m_container->setPosition(p);
  notifyScroll();
}

void ScrollView::setContentOffsetInDuration(const Point& offset, float seconds) {
  if (!m_container || !finite(offset)) return;
  if (!(seconds > 0)) {
    setContentOffset(offset, false);
    return;
  }
  // Replaces a move still running. Its closing callback is then never reached, so the notifying
  // schedule stays active and m_animating keeps it from being added twice.
  m_container->stopActionByTag(kAnimatedScrollTag);
  Action* move = Sequence::create({MoveTo::create(seconds, offset),
                                   CallFuncN::create(this, method(&ScrollView::stoppedAnimatedScroll))});
  move->setTag(kAnimatedScrollTag);
  m_container->runAction(move);
  if (!m_animating) schedule(method(&ScrollView::performedAnimatedScroll));
  m_animating = true;
}

// MoveTo changes the container's position without passing through setContentOffset, so this
// schedule tells the delegate about the movement.
void ScrollView::performedAnimatedScroll(float dt) {
  (void)dt;
  if (m_dragging) {  // a new drag takes the container over
    m_container->stopActionByTag(kAnimatedScrollTag);
    // The stopped sequence can no longer reach its final callback, so the schedule and flag are
    // cleared directly.
    stoppedAnimatedScroll(m_container);
    return;
  }
  notifyScroll();
}

void ScrollView::stoppedAnimatedScroll(Node* node) {
  (void)node;
  unschedule(method(&ScrollView::performedAnimatedScroll));
  m_animating = false;
  notifyScroll();
}

// Brings an offset beyond an end back to that end: with ends -300 and 0, an offset of 40 goes to
// 0. One already between them starts no move.
void ScrollView::relocateContainer(bool animated) {
  Point lo = minContainerOffset(), hi = maxContainerOffset();
  Point old = getContentOffset();
  // min before max: a container smaller than the view goes to the minimum (its top edge).
  Point p(std::max(lo.x, std::min(hi.x, old.x)), std::max(lo.y, std::min(hi.y, old.y)));
  if (m_direction == ScrollViewDirection::Horizontal) p.y = old.y;
  if (m_direction == ScrollViewDirection::Vertical) p.x = old.x;
  if (p != old) setContentOffset(p, animated);
}

Point ScrollView::clampToInsets(const Point& p) const {
  return Point(clampf(p.x, m_minInset.x, m_maxInset.x), clampf(p.y, m_minInset.y, m_maxInset.y));
}

// ---- deceleration

void ScrollView::startDeceleration() {
  if (m_decelerating) return;
  m_decelerating = true;
  schedule(method(&ScrollView::deaccelerateScrolling));
}

void ScrollView::stopDeceleration() {
  if (!m_decelerating) return;
  m_decelerating = false;
  unschedule(method(&ScrollView::deaccelerateScrolling));
}

// Per frame, as the engine has always done: a fling's length does not depend on the frame rate.
void ScrollView::deaccelerateScrolling(float dt) {
  (void)dt;
  // A new drag ends the fling and leaves the container to the finger. A non-finite speed is caught
  // here because clamping would turn a NaN position into the upper limit.
  if (m_dragging || !m_container || !finite(m_scrollDistance)) {
    stopDeceleration();
    if (m_container && !m_dragging) relocateContainer(true);
    return;
  }
  Point before = getContentOffset();
  Point p = before + m_scrollDistance;
  if (m_bounceable) {
    p = clampToInsets(p);
  } else {
    Point lo = minContainerOffset(), hi = maxContainerOffset();
    p = Point(std::max(lo.x, std::min(hi.x, p.x)), std::max(lo.y, std::min(hi.y, p.y)));
  }
  // Slowed after p is computed, so this frame still moves at full speed. A last drag step of 10
  // moves 10, 9.5, 9.025 and so on, ending after 45 frames and about 180 units if no edge comes
  // first.
  m_scrollDistance = m_scrollDistance * kDecelerationFactor;
  setContentOffset(p, false);
  bool slow = std::fabs(m_scrollDistance.x) <= kStopSpeed && std::fabs(m_scrollDistance.y) <= kStopSpeed;
  // Reaching an inset (or, without bounce, pinned at an end) ends the fling as well.
  bool atEdge = p.x <= m_minInset.x || p.x >= m_maxInset.x || p.y <= m_minInset.y || p.y >= m_maxInset.y;
  // Without bounce p is held at the ends, short of the insets, so an unchanged offset shows that
  // the fling has no room left.
  bool pinned = !m_bounceable && getContentOffset() == before;
  if (slow || pinned || (m_bounceable && atEdge)) {
    stopDeceleration();
    relocateContainer(true);
  }
}

// ---- zoom

float ScrollView::getZoomScale() const { return m_container ? m_container->getScale() : 1; }

void ScrollView::setZoomScale(float scale) {
  if (!m_container || std::isnan(scale)) return;
  float s = clampf(scale, m_minScale, m_maxScale);
  if (m_container->getScale() == s) return;
  // The point under the view's centre (or the pinch's centre) stays where it is.
  Point center = m_touchLength == 0 ? Point(m_viewSize.width / 2, m_viewSize.height / 2) : m_touchPoint;
  // Notes which container point lies under the centre, then shifts the offset by how far scaling
  // moved it. In an unscaled 200 by 200 view at offset (0, 0), going from 1 to 2 moves point (100,
  // 100) to (200, 200), so the offset becomes (-100, -100).
  Point world = convertToWorldSpace(center);
  Point inContainer = m_container->convertToNodeSpace(world);
  m_container->setScale(s);
  updateInset();
  Point moved = m_container->convertToWorldSpace(inContainer);
  if (m_delegate) m_delegate->scrollViewDidZoom(this);
  setContentOffset(getContentOffset() + (world - moved), false);
}

void ScrollView::setZoomScale(float scale, bool animated) {
  if (animated)
    setZoomScaleInDuration(scale, kBounceDuration);
  else
    setZoomScale(scale);
}

void ScrollView::setZoomScaleInDuration(float scale, float seconds) {
  if (!(seconds > 0)) {
    setZoomScale(scale);
    return;
  }
  if (!m_container || getZoomScale() == scale || std::isnan(scale)) return;
  // The tween feeds each value to updateTweenAction under this same key, and setZoomScale applies
  // the scale limits at each step.
  runAction(ActionTween::create(seconds, "zoomScale", getZoomScale(), scale));
}

void ScrollView::updateTweenAction(float value, const std::string& key) {
  if (key == "zoomScale") setZoomScale(value);
}

bool ScrollView::isNodeVisible(Node* node) {
  if (!node || !m_container) return false;
  Point offset = getContentOffset();
  float s = getZoomScale();
  if (s == 0) return false;
  // The view in container coordinates: offset (-100, 0) and scale 2 show a 100 by 100 area
  // starting at (50, 0) for a 200 by 200 view.
  Rect visible(-offset.x / s, -offset.y / s, m_viewSize.width / s, m_viewSize.height / s);
  return visible.intersectsRect(node->getBoundingBox());
}

// ---- touches

Rect ScrollView::getViewRect() {
  Point p = getPositionToWorld();
  if (!m_ignoreAnchor) p = p - Point(m_viewSize.width * m_anchorPoint.x, m_viewSize.height * m_anchorPoint.y);
  return Rect(p, m_viewSize);
}

bool ScrollView::touchBegan(Touch* touch) {
  if (!Layer::touchBegan(touch)) return false;
  if (!isVisible() || !m_container) return false;
  // Once a single finger has moved, further fingers are refused, so a drag cannot turn into a
  // pinch midway.
  if (m_touches.size() > 2 || m_touchMoved || !getViewRect().containsPoint(touch->getLocation())) return false;
  if (std::find(m_touches.begin(), m_touches.end(), touch) == m_touches.end()) {
    touch->retain();
    m_touches.push_back(touch);
  }
  if (m_touches.size() == 1) {
    m_touchPoint = convertTouchToNodeSpace(touch);
    m_touchMoved = false;
    m_dragging = true;
    m_scrollDistance = Point();
    m_touchLength = 0;
    stopDeceleration();
  } else if (m_touches.size() == 2) {
    Point a = convertTouchToNodeSpace(m_touches[0]), b = convertTouchToNodeSpace(m_touches[1]);
    m_touchPoint = Point((a.x + b.x) / 2, (a.y + b.y) / 2);
    m_touchLength = m_container->convertTouchToNodeSpace(m_touches[0])
                        .getDistance(m_container->convertTouchToNodeSpace(m_touches[1]));
    // Turns off the drag branch of touchMoved for the pinch, and for the finger left behind when
    // the other lifts.
    m_dragging = false;
  }
  return true;
}

void ScrollView::touchMoved(Touch* touch) {
  if (!isVisible() || std::find(m_touches.begin(), m_touches.end(), touch) == m_touches.end()) return;
  if (m_touches.size() == 1 && m_dragging) {
    m_touchMoved = true;
    Point now = convertTouchToNodeSpace(touch);
    Point delta = now - m_touchPoint;
    // Updated even while the finger is outside the view, so that coming back in adds only the last
    // step, not the whole detour.
    m_touchPoint = now;
    if (!getViewRect().containsPoint(touch->getLocation())) return;
    if (m_direction == ScrollViewDirection::Vertical) delta.x = 0;
    if (m_direction == ScrollViewDirection::Horizontal) delta.y = 0;
    if (m_direction == ScrollViewDirection::None) delta = Point();
    m_scrollDistance = delta;
    setContentOffset(clampToInsets(getContentOffset() + delta), false);
  } else if (m_touches.size() == 2 && !m_dragging && m_touchLength > 0) {
    float length = m_container->convertTouchToNodeSpace(m_touches[0])
                       .getDistance(m_container->convertTouchToNodeSpace(m_touches[1]));
    // Lengths are in container space, so the ratio does not compound. Fingers 100 apart at scale 1
    // and spread to 150 give 1.5; the next event at that spread measures 150 / 1.5 = 100 and the
    // scale stays 1.5, limits permitting.
    setZoomScale(getZoomScale() * length / m_touchLength);
  }
}

void ScrollView::forgetTouch(Touch* touch) {
  auto it = std::find(m_touches.begin(), m_touches.end(), touch);
  if (it == m_touches.end()) return;
  m_touches.erase(it);
  if (m_touches.empty()) {
    m_dragging = false;
    m_touchMoved = false;
  }
  // Gives back the reference taken in touchBegan, last because the touch may be destroyed by it.
  touch->release();
}

void ScrollView::touchEnded(Touch* touch) {
  if (std::find(m_touches.begin(), m_touches.end(), touch) == m_touches.end()) return;
  Retained keep(this);
  bool only = m_touches.size() == 1;
  bool tap = only && !m_touchMoved;
  // m_dragging is still set here; forgetTouch clears it before the first deceleration tick, which
  // would otherwise end the fling.
  if (only && m_touchMoved && isVisible()) startDeceleration();
  Point at = m_container->convertTouchToNodeSpace(touch);
  forgetTouch(touch);
  if (tap && m_delegate) m_delegate->scrollViewChicked(this, at);
}

void ScrollView::touchCancelled(Touch* touch) {
  Retained keep(this);
  bool wasDragging = m_touches.size() == 1 && m_touchMoved;
  forgetTouch(touch);
  // A cancelled drag does not fling, but it must not leave the content pulled past an end
  // (at once off the stage, where an animation would be cleaned up half-way).
  if (wasDragging && m_touches.empty()) relocateContainer(m_running);
}

void ScrollView::onExit() {
  Retained keep(this);
  TouchSet held = Director::shared()->getTouchDispatcher()->takeClaims(this);
  Layer::onExit();
  // Runs after Layer::onExit so that touchCancelled finds the view off the stage and puts the
  // content back at once.
  for (Touch* t : held) touchCancelled(t);
}

}  // namespace eng
