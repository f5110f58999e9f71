#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>
#include "fixtures/EngineFixture.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/TouchDispatcher.h"

using namespace eng;

namespace {

constexpr float kFrame = 1.0f / 60;

struct Counter : ScrollViewDelegate {
  int scrolls = 0, zooms = 0;
  std::vector<Point> taps;  // container points
  void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
  void scrollViewDidZoom(ScrollView*) override { ++zooms; }
  void scrollViewChicked(ScrollView*, const Point& p) override { taps.push_back(p); }
};

// A handler asked after the view (a map at priority 1), swallowing what it claims.
struct Behind : TouchDelegate {
  int began = 0;
  bool touchBegan(Touch*) override {
    ++began;
    return true;
  }
};

// A 100 x 100 view at (50, 50) on a 300 x 400 container: offsets from (-200, -300) to (0, 0).
class ScrollViewTest : public enginetest::EngineTest {
protected:
  Scene* scene = nullptr;
  ScrollView* view = nullptr;
  Counter counter;
  void SetUp() override {
    EngineTest::SetUp();
    scene = Scene::create();
    director()->runWithScene(scene);
    view = ScrollView::create(Size(100, 100));
    view->setPosition(50, 50);
    view->setContentSize(Size(300, 400));
    view->setDelegate(&counter);
    scene->addChild(view);
    step(1, kFrame);
  }
  TouchDispatcher* touches() { return director()->getTouchDispatcher(); }
  // Drawing points to the 480 x 320 screen (y down).
  void down(int id, Point p) { touches()->touchDown(id, p.x, 320 - p.y); }
  void move(int id, Point p) { touches()->touchMove(id, p.x, 320 - p.y); }
  void up(int id, Point p) { touches()->touchUp(id, p.x, 320 - p.y); }
  // A drag in `steps` equal moves, one frame each, ending with the finger still down.
  Point drag(Point from, Point delta, int steps) {
    down(1, from);
    Point p = from;
    for (int i = 0; i < steps; ++i) {
      p = p + delta;
      move(1, p);
      step(1, kFrame);
    }
    return p;
  }
  // Frames until the view is neither decelerating nor animating; -1 past the bound.
  int settle(int bound = 2000) {
    for (int i = 0; i < bound; ++i) {
      if (!view->isDecelerating() && view->getContainer()->numberOfRunningActions() == 0) return i;
      step(1, kFrame);
    }
    return -1;
  }
};

TEST_F(ScrollViewTest, OffsetLimitsFollowTheContainersScaledSize) {
  EXPECT_EQ(view->minContainerOffset(), Point(-200, -300));
  EXPECT_EQ(view->maxContainerOffset(), Point(0, 0));
  EXPECT_EQ(view->getContentSize(), Size(300, 400));
  EXPECT_EQ(view->getViewSize(), Size(100, 100));
  view->getContainer()->setScale(0.5f);
  EXPECT_EQ(view->minContainerOffset(), Point(-50, -100));
  // Content smaller than the view: the minimum is above the maximum and wins when relocating.
  view->getContainer()->setScale(1);
  view->setContentSize(Size(60, 40));
  EXPECT_EQ(view->minContainerOffset(), Point(40, 60));
}

TEST_F(ScrollViewTest, SetOffsetClampsOnlyWithoutBounce) {
  struct Case {
    const char* name;
    bool bounce;
    Point asked, got;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"inside", true, {-20, -30}, {-20, -30}},
      {"past the end, bouncing", true, {40, -350}, {40, -350}},
      {"past both ends, no bounce", false, {40, -350}, {0, -300}},
      {"past the other ends, no bounce", false, {-900, 10}, {-200, 0}},
      {"not a number is ignored", false, {nan, 5}, {-7, -7}},
  };
  for (const Case& c : cases) {
    view->setBounceable(c.bounce);
    view->setContentOffset(Point(-7, -7));
    view->setContentOffset(c.asked);
    EXPECT_EQ(view->getContentOffset(), c.got) << c.name;
  }
  EXPECT_EQ(counter.scrolls, 9);  // every offset set, the ignored one not
}

TEST_F(ScrollViewTest, DragsFlingsAndBounces) {
  struct Case {
    const char* name;
    bool bounce;
    Point start, step;  // offset before the drag, finger move per frame
    int moves;
    Point expected;     // the resting offset; NaN: anywhere strictly between start and the limit
  };
  const float any = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      // 5 moves of 8 points up, then the fling at 8 points a frame, slowing by 0.95.
      {"a fling keeps going and stops by itself", true, {0, -300}, {0, 8}, 5, {0, any}},
      {"a fling past the end comes back to it", true, {0, -60}, {0, 20}, 5, {0, 0}},
      {"a drag past the end springs back", true, {0, -300}, {0, -15}, 4, {0, -300}},
      {"without bounce a drag stops at the end", false, {0, -300}, {0, -15}, 4, {0, -300}},
      {"sideways on a vertical view moves nothing", true, {0, -150}, {10, 0}, 4, {0, -150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->setBounceable(c.bounce);
    view->setDirection(c.step.x != 0 ? ScrollViewDirection::Vertical : ScrollViewDirection::Both);
    view->setContentOffset(c.start);
    Point end = drag(Point(100, 100), c.step, c.moves);
    up(1, end);
    int frames = settle();
    ASSERT_GE(frames, 0) << "never stops";
    Point rest = view->getContentOffset();
    EXPECT_EQ(rest.x, c.expected.x);
    if (std::isnan(c.expected.y)) {
      // Past where the finger left it (start + 40), short of the end.
      EXPECT_GT(rest.y, c.start.y + 40 + 8);
      EXPECT_LT(rest.y, 0);
    } else {
      EXPECT_NEAR(rest.y, c.expected.y, 1e-3);
    }
    EXPECT_FALSE(view->isDragging());
  }
}

TEST_F(ScrollViewTest, AFlingSlowsByTheFactorEachFrame) {
  view->setContentOffset(Point(0, -300));
  Point end = drag(Point(100, 100), Point(0, 10), 3);
  EXPECT_EQ(view->getContentOffset(), Point(0, -270));
  up(1, end);
  step(1, kFrame);
  EXPECT_NEAR(view->getContentOffset().y, -260, 1e-3);
  step(1, kFrame);
  EXPECT_NEAR(view->getContentOffset().y, -250.5f, 1e-3);
  ASSERT_GE(settle(), 0);
  // 10 + 9.5 + 9.025 + ... until the step falls to 1 point: 45 frames, about 180 points.
  EXPECT_NEAR(view->getContentOffset().y, -270 + 10 * (1 - std::pow(0.95, 45)) / 0.05, 0.05);
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewAreRefusedAndACancelDoesNotFling) {
  down(1, Point(40, 100));  // left of the view
  EXPECT_FALSE(view->isDragging());
  touches()->touchCancel(1, 40, 220);
  down(1, Point(60, 60));
  down(2, Point(80, 80));
  down(3, Point(90, 90));
  EXPECT_FALSE(view->isDragging());  // a pinch, not a drag
  move(3, Point(10, 10));
  up(3, Point(10, 10));
  // A cancelled touch does not fling.
  view->setContentOffset(Point(0, -100));
  touches()->touchCancel(1, 60, 260);
  touches()->touchCancel(2, 80, 240);
  EXPECT_FALSE(view->isDecelerating());
  EXPECT_EQ(view->getContentOffset(), Point(0, -100));
}

TEST_F(ScrollViewTest, ZoomKeepsTheCentreAndStaysInItsRange) {
  view->setMinScale(0.5f);
  view->setMaxScale(2);
  view->setContentOffset(Point(-100, -100));  // the view centre shows container point (150, 150)
  view->setZoomScale(2);
  EXPECT_EQ(view->getZoomScale(), 2);
  EXPECT_EQ(view->getContentOffset(), Point(-250, -250));
  EXPECT_EQ(counter.zooms, 1);
  view->setZoomScale(5);  // clamped: already there, nothing happens
  EXPECT_EQ(view->getZoomScale(), 2);
  EXPECT_EQ(counter.zooms, 1);
  view->setZoomScale(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(view->getZoomScale(), 2);
  EXPECT_EQ(view->minContainerOffset(), Point(-500, -700));
}

TEST_F(ScrollViewTest, AnimatedZoomTweensTheZoomScale) {
  view->setMaxScale(2);
  view->setZoomScaleInDuration(2, 0.5f);
  step(1, 0.25f);
  EXPECT_NEAR(view->getZoomScale(), 1.5f, 1e-4);
  step(1, 0.25f);
  EXPECT_EQ(view->getZoomScale(), 2);
  EXPECT_EQ(view->numberOfRunningActions(), 0u);
  view->setZoomScaleInDuration(1, 0);  // no duration: at once
  EXPECT_EQ(view->getZoomScale(), 1);
}

TEST_F(ScrollViewTest, AnimatedOffsetReportsEveryFrameAndEnds) {
  view->setContentOffset(Point(-100, -200), true);
  int before = counter.scrolls;
  step(3, kFrame);
  EXPECT_GE(counter.scrolls, before + 3);
  ASSERT_GE(settle(), 0);
  step(1, kFrame);
  EXPECT_EQ(view->getContentOffset(), Point(-100, -200));
  int settled = counter.scrolls;
  step(5, kFrame);
  EXPECT_EQ(counter.scrolls, settled);  // the per-frame report ended with the animation
}

TEST_F(ScrollViewTest, ChildrenGoIntoTheContainer) {
  Node* child = Node::create();
  view->addChild(child);
  EXPECT_EQ(child->getParent(), view->getContainer());
  child->setContentSize(Size(10, 10));
  child->setPosition(150, 150);
  EXPECT_FALSE(view->isNodeVisible(child));
  view->setContentOffset(Point(-100, -100));
  EXPECT_TRUE(view->isNodeVisible(child));
  EXPECT_TRUE(view->isClippingToBounds());
  EXPECT_EQ(view->getBoundingBoxToWorld(), Rect(50, 50, 100, 100));
}

// Rules of every scroll view, also one made without a list (a screen's "ScrollView").
TEST_F(ScrollViewTest, ClaimsWithoutSwallowingAndOnlyThroughTheLayerGate) {
  Behind behind;
  touches()->addTargetedDelegate(&behind, 1, true);
  Node* parent = Node::create();
  scene->addChild(parent);
  Retained keep(view);
  view->removeFromParentAndCleanup(false);
  parent->addChild(view);
  struct Case {
    const char* name;
    std::function<void()> set;
    int taps;
  };
  const Case cases[] = {
      {"shown and enabled", [] {}, 1},
      {"hidden parent", [&] { parent->setVisible(false); }, 0},
      {"disabled parent", [&] { parent->setEnabled(false); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    parent->setVisible(true);
    parent->setEnabled(true);
    c.set();
    counter.taps.clear();
    behind.began = 0;
    down(1, Point(60, 70));
    up(1, Point(60, 70));
    EXPECT_EQ(behind.began, 1);  // never swallowed
    EXPECT_EQ(int(counter.taps.size()), c.taps);
  }
  // The tap's point is in the container: the view shows its top, offset (0, -300).
  ASSERT_FALSE(view->getTochSwallows());
  parent->setVisible(true);
  parent->setEnabled(true);
  view->setContentOffset(Point(0, -300));
  counter.taps.clear();
  down(1, Point(60, 70));
  up(1, Point(60, 70));
  EXPECT_EQ(counter.taps, std::vector<Point>{Point(10, 320)});
  // A drag is no tap.
  up(1, drag(Point(60, 70), Point(0, 5), 3));
  EXPECT_EQ(counter.taps.size(), 1u);
  touches()->removeDelegate(&behind);
}

TEST_F(ScrollViewTest, ChildrenNotItemsStayOnTheViewItself) {
  Node* bar = Node::create();
  view->addChildNotItem(bar, 3, 7);
  EXPECT_EQ(bar->getParent(), view);
  EXPECT_EQ(view->getChildByTag(7), bar);
  EXPECT_EQ(dynamic_cast<CScrollViewContainer*>(view->getContainer()) != nullptr, true);
}

TEST_F(ScrollViewTest, LeavingMidDragEndsTheDragAndTheNextOneWorks) {
  Retained keep(view);
  Point at = drag(Point(100, 100), Point(0, 10), 3);
  scene->removeChild(view, false);
  up(1, at);
  EXPECT_FALSE(view->isDragging());
  EXPECT_FALSE(view->isTouchMoved());
  scene->addChild(view);
  view->setContentOffset(Point(0, -300));
  up(1, drag(Point(100, 100), Point(0, 10), 3));
  EXPECT_FLOAT_EQ(view->getContentOffset().y, -270);
}

TEST_F(ScrollViewTest, AContainerAScriptRemovedIsNeverReadFreed) {
  view->removeAllChildrenWithCleanup(true);
  step(1, kFrame);
  up(1, drag(Point(100, 100), Point(0, 10), 3));
  down(1, Point(60, 70));
  up(1, Point(60, 70));
  view->setContentOffset(Point(0, -10));
  view->setZoomScale(1);
  EXPECT_EQ(view->getContentSize(), Size(300, 400));
}

}  // namespace
