// A view of a fixed size onto a larger container that the player drags, flings and pinches.
// The content offset is the container's position; it rests between the minimum offset
// (view size minus the scaled container size) and the maximum (0, 0). Bouncing lets a drag
// pull up to a fifth of the view past either end and springs back on release; a fling keeps
// going frame by frame, slowing by a fixed factor, and stops on its own. The view clips its
// drawing to the view rectangle through the node's clipping flag; its own content size is the
// view size, and the content-size setter sizes the container.
//
// Rules every scroll view of the system keeps: it does not swallow the touches it claims (a
// handler asked after it, the map for one, still sees them), a touch begins only through the
// layer's gate (running, visible and enabled up to the root, hit), a touch that ends without
// moving is a tap reported to the delegate, and leaving the stage ends a held touch as a
// cancel does.
#pragma once
#include <string>
#include <vector>
#include "engine/ActionTween.h"
#include "engine/Layer.h"

namespace eng {

class ScrollView;

enum class ScrollViewDirection { None = -1, Horizontal = 0, Vertical = 1, Both = 2 };

class ScrollViewDelegate {
public:
  virtual ~ScrollViewDelegate() {}
  // Whenever the content offset is set, by a drag, a fling, an animation or a call.
  virtual void scrollViewDidScroll(ScrollView* view) { (void)view; }
  virtual void scrollViewDidZoom(ScrollView* view) { (void)view; }
  // A touch ended without moving; the point in the container's coordinates.
  virtual void scrollViewChicked(ScrollView* view, const Point& point) {
    (void)view;
    (void)point;
  }
};

// The container a scroll view makes when given none.
class CScrollViewContainer : public Layer {
public:
  static CScrollViewContainer* create();
};

class ScrollView : public Layer, public ActionTweenDelegate {
public:
  // Per frame of deceleration the speed is multiplied by this; below kStopSpeed it stops.
  static constexpr float kDecelerationFactor = 0.95f;
  static constexpr float kStopSpeed = 1.0f;
  static constexpr float kBounceDuration = 0.15f;
  static constexpr float kInsetRatio = 0.2f;

  static ScrollView* create();  // a 200 x 200 view
  // Without a container the view makes one as large as the view.
  static ScrollView* create(const Size& viewSize, Node* container = nullptr);
  ScrollView();
  ~ScrollView() override;
  bool init() override { return initWithViewSize(Size(200, 200), nullptr); }
  bool init(const Size& viewSize, Node* container) { return initWithViewSize(viewSize, container); }
  virtual bool initWithViewSize(const Size& viewSize, Node* container);

  // Offsets.
  void setContentOffset(const Point& offset, bool animated = false);
  Point getContentOffset() const;
  void setContentOffsetInDuration(const Point& offset, float seconds);
  Point minContainerOffset() const;
  Point maxContainerOffset() const;
  // Recomputes the bounce insets after the container's size or scale changed.
  void updateInset();

  // Zoom: the container's scale, kept between the minimum and maximum scale, about the
  // view's centre (or the pinch's centre).
  void setZoomScale(float scale);
  void setZoomScale(float scale, bool animated);
  void setZoomScaleInDuration(float scale, float seconds);  // a "zoomScale" tween
  float getZoomScale() const;
  void setMinScale(float scale) { m_minScale = scale; }
  void setMaxScale(float scale) { m_maxScale = scale; }
  float getMinScale() const { return m_minScale; }
  float getMaxScale() const { return m_maxScale; }
  void updateTweenAction(float value, const std::string& key) override;

  // Sizes.
  virtual void setViewSize(const Size& size);
  const Size& getViewSize() const { return m_viewSize; }
  void setContentSize(const Size& size) override;
  // The container's size; the node's own content size (as seen through Node) is the view size.
  const Size& getContentSize() const;
  Node* getContainer() const { return m_container; }
  void setContainer(Node* container);
  // Whether a node of the container overlaps the visible part of the container.
  bool isNodeVisible(Node* node);

  // Behaviour.
  void setDirection(ScrollViewDirection direction) { m_direction = direction; }
  ScrollViewDirection getDirection() const { return m_direction; }
  void setBounceable(bool bounceable) { m_bounceable = bounceable; }
  bool isBounceable() const { return m_bounceable; }
  bool isDragging() const { return m_dragging; }
  bool isTouchMoved() const { return m_touchMoved; }
  bool isDecelerating() const { return m_decelerating; }
  // Not kept.
  void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }
  ScrollViewDelegate* getDelegate() const { return m_delegate; }

  // Children go into the container (except the container itself).
  void addChild(Node* child, int zOrder, int tag) override;
  using Node::addChild;
  // A child of the view itself, outside the scrolled content.
  void addChildNotItem(Node* child, int zOrder, int tag) { Node::addChild(child, zOrder, tag); }

  bool touchBegan(Touch* touch) override;
  void touchMoved(Touch* touch) override;
  void touchEnded(Touch* touch) override;
  void touchCancelled(Touch* touch) override;
  void onExit() override;

protected:
  // The view rectangle in world space.
  Rect getViewRect();
  void relocateContainer(bool animated);
  void deaccelerateScrolling(float dt);
  void performedAnimatedScroll(float dt);
  void stoppedAnimatedScroll(Node* node);
  void startDeceleration();
  void stopDeceleration();
  void forgetTouch(Touch* touch);
  Point clampToInsets(const Point& offset) const;
  void notifyScroll();

  Size m_viewSize;
  Node* m_container = nullptr;  // held, and a child unless a script removed it
  ScrollViewDirection m_direction = ScrollViewDirection::Both;
  ScrollViewDelegate* m_delegate = nullptr;
  bool m_bounceable = true;
  bool m_dragging = false;
  bool m_touchMoved = false;
  bool m_decelerating = false;
  bool m_animating = false;
  std::vector<Touch*> m_touches;  // one reference each
  Point m_touchPoint;              // node space
  Point m_scrollDistance;          // the last drag step: the fling's speed per frame
  float m_touchLength = 0;         // finger distance at the start of a pinch
  float m_minScale = 1, m_maxScale = 1;
  Point m_minInset, m_maxInset;
};

}  // namespace eng
