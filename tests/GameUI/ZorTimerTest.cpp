/*
 * Steps a ZorTimer frame by frame and counts the script handler calls it makes. A timer needs a
 * handler before its start has any effect, and it ticks only while it is in the scene and its
 * direct parent is visible. Calls gather in script->calls, which some tests clear so that earlier
 * ticks do not count.
 */
#include <gtest/gtest.h>
#include "GameUI/ZorTimer.h"
#include "UiFixture.h"

using namespace uitest;

namespace {

class ZorTimerTest : public UiTest {
protected:
  // By default the interval is 0, which ticks once per frame, and the timer hangs directly under
  // the scene.
  ZorTimer* timer(float interval = 0, uint32_t repeat = ZorTimer::kDefaultRepeat, eng::Node* parent = nullptr) {
    ZorTimer* t = ZorTimer::createZorTimer(interval, repeat, 0);
    (parent ? parent : scene)->addChild(t);
    return t;
  }
  size_t ticks(int handler) const {
    size_t n = 0;
    for (const auto& c : script->calls) n += c.handler == handler;
    return n;
  }
};

TEST_F(ZorTimerTest, StartsOnlyWithAHandlerAndOnce) {
  ZorTimer* t = timer();
  // Start answers true even when there is no handler to run, so isTimerRunning is what tells
  // whether it took effect.
  EXPECT_TRUE(t->StartZorTimer());
  EXPECT_FALSE(t->isTimerRunning());
  EXPECT_TRUE(t->StopZorTimer());
  t->SetBackCallFuc(4);
  EXPECT_TRUE(t->StartZorTimer());
  // A second start must not schedule twice: three steps give 3 ticks, not 6.
  EXPECT_TRUE(t->StartZorTimer());
  step(3, 0.25f);
  EXPECT_EQ(ticks(4), 3u);  // every frame, once per frame
  EXPECT_TRUE(t->StopZorTimer());
  step(2, 0.25f);
  EXPECT_EQ(ticks(4), 3u);
}

TEST_F(ZorTimerTest, ArgumentsWithAndWithoutSelf) {
  ZorTimer* t = timer();
  t->SetBackCallFuc(4);
  t->StartZorTimer();
  step(1, 0.5f);
  EXPECT_EQ(calls(), Lines{"4(F:0.500000)"});
  script->calls.clear();
  t->SetBackCallFuc(5, true);  // replaces the running timer's handler; 4 is given back
  step(1, 0.5f);
  EXPECT_EQ(calls(), Lines{"5(" + obj(t) + ",F:0.500000)"});
  EXPECT_EQ(script->removedHandlers, std::vector<int>{4});
}

TEST_F(ZorTimerTest, OnlyTheDirectParentsVisibilityCounts) {
  eng::Node* grand = eng::Node::create();
  eng::Node* parent = eng::Node::create();
  grand->addChild(parent);
  scene->addChild(grand);
  ZorTimer* t = timer(0, ZorTimer::kDefaultRepeat, parent);
  t->SetBackCallFuc(4);
  t->StartZorTimer();
  parent->setVisible(false);
  step(2, 0.25f);
  EXPECT_EQ(ticks(4), 0u);
  // The timer was only held back while its parent was hidden and needs no new start.
  parent->setVisible(true);
  grand->setVisible(false);
  step(2, 0.25f);
  EXPECT_EQ(ticks(4), 2u);
}

TEST_F(ZorTimerTest, FiniteRepeatRunsOutAndNeedsAStop) {
  // The repeat count is the number of runs after the first, so 1 gives 2 ticks in four frames.
  ZorTimer* t = timer(0, 1);  // runs twice
  t->SetBackCallFuc(4);
  t->StartZorTimer();
  step(4, 0.25f);
  EXPECT_EQ(ticks(4), 2u);
  t->StartZorTimer();  // still marked running: nothing
  step(2, 0.25f);
  EXPECT_EQ(ticks(4), 2u);
  // The stop clears the running mark that made the start above do nothing.
  t->StopZorTimer();
  t->StartZorTimer();
  step(1, 0.25f);
  EXPECT_EQ(ticks(4), 3u);
}

TEST_F(ZorTimerTest, ACleanupStopsTheTimerAndAStartRunsItAgain) {
  for (bool viaParent : {false, true}) {
    SCOPED_TRACE(viaParent ? "parent removed" : "timer removed");
    eng::Node* parent = eng::Node::create();
    // Held here because the removal below may drop the last reference, and the node is added again
    // afterwards.
    eng::Retained keepParent(parent);
    scene->addChild(parent);
    ZorTimer* t = timer(0, ZorTimer::kDefaultRepeat, parent);
    eng::Retained keepTimer(t);
    t->SetBackCallFuc(4);
    t->StartZorTimer();
    script->calls.clear();
    if (viaParent)
      parent->removeFromParentAndCleanup(true);
    else
      t->removeFromParentAndCleanup(true);
    EXPECT_FALSE(t->isTimerRunning());
    if (viaParent)
      scene->addChild(parent);
    else
      parent->addChild(t);
    t->StartZorTimer();
    step(2, 0.25f);
    EXPECT_TRUE(t->isTimerRunning());
    // Two steps, two ticks: the restart left no second schedule behind.
    EXPECT_EQ(ticks(4), 2u);
    parent->removeFromParent();
  }
}

TEST_F(ZorTimerTest, IntervalAndDefaults) {
  ZorTimer* t = timer(1.0f);
  t->SetBackCallFuc(4);
  t->StartZorTimer();
  // Eight steps of 0.25 s make 2 s, room for two intervals of 1 s.
  step(8, 0.25f);
  EXPECT_EQ(ticks(4), 2u);
}

}  // namespace
