/*
 * Lays a touch mask over a layer that records touches and checks which touches are blocked, passed
 * down or reported to the mask's script handler. A report goes out one frame after the touch, so
 * the tests call step() before they read calls(). A touch that was let through but then breaks the
 * rules is moved to (-100, -100), so the control below sees it end far outside itself. The slide
 * test also links the mask to the shared drag manager.
 */
#include <cstdio>
#include <gtest/gtest.h>
#include "GameUI/ZorDragControl.h"
#include "GameUI/ZorTouchMask.h"
#include "UiFixture.h"
#include "engine/Factory.h"
#include "engine/Touch.h"

using namespace uitest;
using eng::Point;
using eng::Rect;
using eng::Size;

namespace {

// A control below the mask that writes down what reaches it, with the touch's location.
class Below : public eng::Layer {
public:
  static Below* create() { return eng::createWith<Below>(); }
  Lines log;
  bool touchBegan(eng::Touch* t) override {
    // A touch the base layer refuses is not written down.
    if (!eng::Layer::touchBegan(t)) return false;
    note("b", t);
    return true;
  }
  void touchMoved(eng::Touch* t) override { note("m", t); }
  void touchEnded(eng::Touch* t) override { note("e", t); }
  void touchCancelled(eng::Touch* t) override { note("c", t); }

private:
  void note(const char* kind, eng::Touch* t) {
    char line[64];
    // Rounded to whole points, so the expected lines can be plain text such as "b 20,20".
    std::snprintf(line, sizeof line, "%s %.0f,%.0f", kind, t->getLocation().x, t->getLocation().y);
    log.push_back(line);
  }
};

class ZorTouchMaskTest : public UiTest {
protected:
  Below* below = nullptr;
  CZorTouchMask* mask = nullptr;
  void SetUp() override {
    UiTest::SetUp();
    below = Below::create();
    below->setTouchMode(eng::TouchMode::OneByOne);
    below->setTouchEnabled(true);
    scene->addChild(below);
    mask = CZorTouchMask::create();
    mask->RegisterControlHandle(TouchHandleEvent, 7);
    scene->addChild(mask);
  }
  void TearDown() override {
    // The drag manager is shared between tests and would otherwise keep pointing at this test's
    // mask.
    CZorDragManager::shread()->setTouchMask(nullptr);
    UiTest::TearDown();
  }
};

TEST_F(ZorTouchMaskTest, TargetModeBlocksAndReportsOneFrameLater) {
  EXPECT_EQ(mask->getTouchPriority(), -260);
  EXPECT_EQ(mask->getContentSize(), Size(480, 320));
  // With no hit box set, the tap is kept from the layer below and yet reported.
  tap(30, 40);
  EXPECT_TRUE(below->log.empty());
  EXPECT_TRUE(calls().empty());
  step();
  EXPECT_EQ(calls(), Lines{"7(F:30.000000,F:40.000000)"});
  step();
  // The report is sent once; a further frame does not repeat it.
  EXPECT_EQ(calls().size(), 1u);
}

TEST_F(ZorTouchMaskTest, HitBoxPassesOnlyAStillTapInside) {
  // The box spans (10, 10) to (60, 60).
  mask->setTouchHitBox(Rect(10, 10, 50, 50));
  struct Case {
    const char* name;
    Point from, to;
    Lines below;
    bool reported;
  };
  // A move of a single point, from 20 to 21, is enough to spoil a tap even though it stays inside
  // the box.
  const Case cases[] = {
      {"tap inside", {20, 20}, {20, 20}, {"b 20,20", "e 20,20"}, true},
      {"moves inside", {20, 20}, {21, 20}, {"b 20,20", "m -100,-100", "e -100,-100"}, false},
      {"outside", {100, 100}, {100, 100}, {}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    below->log.clear();
    script->calls.clear();
    down(k.from.x, k.from.y);
    // A still tap sends no move event at all, so the layer below sees just a begin and an end.
    if (k.from != k.to) move(k.to.x, k.to.y);
    up(k.to.x, k.to.y);
    step();
    EXPECT_EQ(below->log, k.below);
    EXPECT_EQ(!calls().empty(), k.reported);
  }
}

TEST_F(ZorTouchMaskTest, TouchWhileAReportIsPendingPassesUnexamined) {
  tap(20, 20);    // blocked, reported at the next frame
  tap(200, 200);  // a report is pending: this one reaches the control below
  EXPECT_EQ(below->log, (Lines{"b 200,200", "e 200,200"}));
  step();
  // The pending report keeps the point of the first touch, and the second tap gets no report of
  // its own.
  EXPECT_EQ(calls(), Lines{"7(F:20.000000,F:20.000000)"});
}

TEST_F(ZorTouchMaskTest, CancelledTouchLeavesTheClaimedTouches) {
  mask->setTouchHitBox(Rect(10, 10, 50, 50));
  down(20, 20);
  EXPECT_EQ(mask->claimedCount(), 1u);
  // A cancelled touch has no later end, so the cancel itself must give up the claim. It leaves no
  // report either.
  cancel(20, 20);
  EXPECT_EQ(mask->claimedCount(), 0u);
  step();
  EXPECT_TRUE(calls().empty());
}

TEST_F(ZorTouchMaskTest, SlideFromADragControlToTheEndBox) {
  // The drag control's world box comes out of a conversion a fraction off the start box.
  eng::Node* holder = eng::Node::create();
  // Puts the control's world box near (100.3, 100.2), while the slide below starts from a box at
  // exactly (100, 100). An exact comparison of the two would fail.
  holder->setPosition(0.3f, 0.2f);
  scene->addChild(holder);
  CZorDragControl* drag = CZorDragControl::create();
  drag->setContentSize(Size(50, 50));
  drag->setPosition(100, 100);
  drag->RegisterControlHandle(DragHandle, 30);
  holder->addChild(drag);
  CZorDragManager::shread()->setTouchMask(mask);
  mask->setTouchSlideBox(Rect(100, 100, 50, 50), Rect(300, 100, 50, 50));
  // The hit area is the union of both boxes: x runs from 100 to 350, so it is 250 wide.
  EXPECT_EQ(mask->getHitRect(), Rect(100, 100, 250, 50));
  struct Case {
    const char* name;
    Point end;
    bool holdFirst;
    Lines calls;
  };
  const Case cases[] = {
      {"into the end box", {320, 120}, true, {"30(" + obj(drag->getDragEvent()) + ")", "7(F:320.000000,F:120.000000)"}},
      {"outside the end box", {250, 120}, true, {"30(" + obj(drag->getDragEvent()) + ")"}},
      {"no slide", {120, 120}, false, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    script->calls.clear();
    below->log.clear();
    down(120, 120);
    if (k.holdFirst) {
      // The finger rests for 0.11 s before it moves. In the case with neither rest nor move the
      // drag handler is not called.
      step(1, 0.11f);
      move(k.end.x, k.end.y);
    }
    up(k.end.x, k.end.y);
    step();
    EXPECT_EQ(calls(), k.calls);
    // Fewer than two calls means the mask's handler 7 stayed silent. The layer below must then
    // have seen the touch end at (-100, -100).
    if (k.calls.size() < 2) {
      ASSERT_FALSE(below->log.empty());
      EXPECT_EQ(below->log.back(), "e -100,-100");
    }
  }
}

}  // namespace
