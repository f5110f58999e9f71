/*
 * Taps around windows of different types and watches a full-screen layer behind them to see which
 * touches get through. Other tests step time through the show and close actions, which take 1 s
 * here, and read position, scale and parent. A window counts as closed when it has no parent.
 * Showing a window on the screen depends on a global source for the running node, which the
 * teardown resets.
 */
#include <gtest/gtest.h>
#include "GameUI/RunningNode.h"
#include "GameUI/ZorWindow.h"
#include "UiFixture.h"
#include "engine/Layer.h"

using namespace uitest;
using eng::Point;
using eng::Size;

namespace {

class ZorWindowTest : public UiTest {
protected:
  eng::Layer* behind = nullptr;  // a full-screen layer behind every window, at priority 0
  void SetUp() override {
    UiTest::SetUp();
    behind = eng::Layer::create();
    behind->setTouchMode(eng::TouchMode::OneByOne);
    behind->registerScriptTouchHandler(9, false, 0, true);
    behind->setTouchEnabled(true);
    scene->addChild(behind);
  }
  void TearDown() override {
    // The source set by the last test returns that test's scene, so it must not stay in place for
    // later tests.
    zorui::setRunningNodeSource(nullptr);
    UiTest::TearDown();
  }
  // A 100 x 100 window at (100, 100), touch handling on.
  CZorWindow* window(int type, int actions = 0) {
    // Start and end points are both the origin, and the actions last 1 s.
    CZorWindow* w = CZorWindow::create(type, actions, Point(), Point(), 1.0f);
    w->setContentSize(Size(100, 100));
    w->setPosition(100, 100);
    // A normal window starts with touch handling off and would not take the taps.
    w->setTouchEnabled(true);
    scene->addChild(w);
    return w;
  }
  // Whether a tap at the point reached the layer behind.
  bool reachesBehind(float x, float y) {
    // Cleared first, so a line found afterwards comes from this tap.
    script->lines.clear();
    tap(x, y);
    return !script->lines.empty();
  }
};

TEST_F(ZorWindowTest, WhatATouchDoesByType) {
  struct Case {
    const char* name;
    int type;
    Point at;
    bool closes;
  };
  // A plain tip closes on a touch outside it, the extended tip even on one inside. Normal and pop
  // windows stay open.
  const Case cases[] = {
      {"normal, outside", Window_Normal, {10, 10}, false},
      {"tip, inside", Window_Tip, {150, 150}, false},
      {"tip, outside", Window_Tip, {10, 10}, true},
      {"pop, outside", Window_Pop, {10, 10}, false},
      {"extended tip, inside", Window_TipEX, {150, 150}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CZorWindow* w = window(k.type);
    EXPECT_FALSE(reachesBehind(k.at.x, k.at.y));  // absorbed, also the closing touch
    EXPECT_EQ(w->getParent() == nullptr, k.closes);
    if (w->getParent()) w->Destroy();
    step();
  }
}

TEST_F(ZorWindowTest, PrioritiesByType) {
  EXPECT_EQ(CZorWindow::create()->getTouchPriority(), GamePriority_Window);
  EXPECT_EQ(CZorWindow::create(Window_Tip, 0, Point(), Point(), 1)->getTouchPriority(), GamePriority_Tip);
  // A window created as a pop gets the window priority, while one turned into a pop by
  // SetWindowType below gets the tip priority. The two ways are not interchangeable.
  EXPECT_EQ(CZorWindow::create(Window_Pop, 0, Point(), Point(), 1)->getTouchPriority(), GamePriority_Window);
  CZorWindow* w = CZorWindow::create();
  w->SetWindowType(Window_Normal);  // the same type: nothing, touch handling stays off
  EXPECT_FALSE(w->isTouchEnabled());
  // A real change of type also switches touch handling on.
  w->SetWindowType(Window_Pop);
  EXPECT_EQ(w->getTouchPriority(), GamePriority_Tip);
  EXPECT_TRUE(w->isTouchEnabled());
}

TEST_F(ZorWindowTest, HiddenWindowLetsTouchesThrough) {
  // Once with no actions, where hiding is immediate, and once shrinking and fading.
  for (int actions : {0, WindowShowAction_Size | WindowShowAction_Fade}) {
    SCOPED_TRACE(actions);
    CZorWindow* w = window(Window_Normal, actions);
    // A scale other than 1, to show that Show returns to the window's own scale and not to a fixed
    // one.
    w->setScale(0.5f);
    EXPECT_FALSE(reachesBehind(10, 10));
    w->Hide();
    // Five steps of 0.25 s are 1.25 s, enough for the 1 s action to finish.
    step(5, 0.25f);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(reachesBehind(10, 10));
    w->Show();
    step(5, 0.25f);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FLOAT_EQ(w->getScale(), 0.5f);  // not the 0 the hide shrank it to
    EXPECT_FALSE(reachesBehind(10, 10));
    w->Destroy();
  }
}

TEST_F(ZorWindowTest, WindowUnderHiddenParentLetsTouchesThrough) {
  eng::Node* parent = eng::Node::create();
  scene->addChild(parent);
  CZorWindow* w = window(Window_Normal);
  w->removeFromParentAndCleanup(false);
  parent->addChild(w);
  EXPECT_FALSE(reachesBehind(10, 10));
  // The window's own visible flag is untouched here; its parent being hidden is enough to let the
  // tap through.
  parent->setVisible(false);
  EXPECT_TRUE(reachesBehind(10, 10));
}

TEST_F(ZorWindowTest, ClosingWithActionsTakesTheActionTime) {
  CZorWindow* now = window(Window_Normal, 0);
  // With no actions the window leaves its parent within the call.
  now->Destroy(nullptr);
  EXPECT_EQ(now->getParent(), nullptr);

  CZorWindow* later = window(Window_Normal, WindowShowAction_Fade);
  // Held because the close spans several frames and the window is still read after its parent lets
  // it go.
  later->retain();
  later->Destroy(nullptr);
  // 0.9 s is just short of the action time, and the next step takes it to 1.1 s.
  step(3, 0.3f);
  EXPECT_NE(later->getParent(), nullptr);
  step(1, 0.2f);
  EXPECT_EQ(later->getParent(), nullptr);
  later->release();
}

TEST_F(ZorWindowTest, TipClosesOnce) {
  // Moving out from (100, 100) to (300, 100); a second outside touch mid-way must not start
  // the close over again (which would put the tip back at its end position).
  CZorWindow* w = CZorWindow::create(Window_Tip, WindowShowAction_Move, Point(300, 100), Point(100, 100), 1.0f);
  w->setContentSize(Size(100, 100));
  w->setPosition(100, 100);
  w->setTouchEnabled(true);
  scene->addChild(w);
  w->retain();
  tap(10, 10);
  step(2, 0.25f);
  float halfway = w->getPositionX();
  // After 0.5 of 1 s the tip should be near x 200; 150 leaves some slack.
  EXPECT_GT(halfway, 150);
  tap(10, 10);
  step(1, 0.1f);
  // A close begun again would have put the tip back near x 100.
  EXPECT_GE(w->getPositionX(), halfway);
  step(4, 0.25f);
  EXPECT_EQ(w->getParent(), nullptr);
  w->release();
}

TEST_F(ZorWindowTest, ShowMovesFromStartToEnd) {
  CZorWindow* w = CZorWindow::create(Window_Normal, WindowShowAction_Move, Point(0, 0), Point(200, 40), 1.0f);
  scene->addChild(w);
  w->Show();
  // Show places the window at its start point at once, before any frame passes.
  EXPECT_EQ(w->getPosition(), Point(0, 0));
  step(5, 0.25f);
  EXPECT_EQ(w->getPosition(), Point(200, 40));
  // Equal start and end: a move by the start taken as an offset.
  w->SetEndPos(Point(10, 10));
  w->SetStartPos(Point(10, 10));
  w->Show();
  step(5, 0.25f);
  // The offset (10, 10) is added to where the window stood, (200, 40).
  EXPECT_EQ(w->getPosition(), Point(210, 50));
}

TEST_F(ZorWindowTest, ShowInScreenNeedsARunningNode) {
  CZorWindow* w = CZorWindow::create();
  // With no source for the running node, the call leaves the window without a parent.
  w->ShowInScreen(Point(5, 6));
  EXPECT_EQ(w->getParent(), nullptr);
  // Static so that the lambda below can read it without a capture.
  static eng::Node* running = nullptr;
  running = scene;
  zorui::setRunningNodeSource([] { return running; });
  w->ShowInScreen(Point(5, 6));
  EXPECT_EQ(w->getParent(), scene);
  EXPECT_EQ(w->getZOrder(), 99);
  EXPECT_EQ(w->getTag(), 99);
  EXPECT_EQ(w->getPosition(), Point(5, 6));
}

}  // namespace
