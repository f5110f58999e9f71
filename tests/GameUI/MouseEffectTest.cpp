/*
 * Sends touches through the dispatcher and counts the effect nodes that its observer adds as
 * children. One effect at most appears per refresh period, and stepping the time both opens the
 * next period and lets old effects fade. The observer must also leave the dispatcher when it is
 * destroyed.
 */
#include <gtest/gtest.h>
#include "GameUI/MouseEffect.h"
#include "UiFixture.h"
#include "engine/Layer.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"

using namespace uitest;
using eng::Point;

namespace {

class MouseEffectTest : public UiTest {
protected:
  CMouseEffectDelegate* effects = nullptr;
  void SetUp() override {
    UiTest::SetUp();
    eng::SpriteFrameCache::shared()->addSpriteFrame(
        eng::SpriteFrame::createWithTexture(eng::autoreleased(new eng::Texture2D), eng::Rect(0, 0, 8, 8)),
        CMouseEffect::kFrame);
    // The dispatcher tells its observer while a one-by-one handler is registered.
    eng::Layer* layer = eng::Layer::create();
    layer->setTouchMode(eng::TouchMode::OneByOne);
    layer->setTouchEnabled(true);
    scene->addChild(layer);
    effects = CMouseEffectDelegate::create();
    effects->setPosition(100, 100);  // the effects still stand at the touch's world point
    scene->addChild(effects);
    effects->init();
  }
  void TearDown() override {
    eng::SpriteFrameCache::shared()->removeSpriteFrames();
    UiTest::TearDown();
  }
};

// The press makes the first effect and uses up the period. The step of 0.02 s opens a new one, so
// the release makes the second.
TEST_F(MouseEffectTest, OneEffectPerRefreshAtTheTouchPoint) {
  EXPECT_EQ(dispatcher()->getDelegate(), effects);
  down(30, 40);
  move(35, 40);  // the same refresh period: no second effect
  ASSERT_EQ(effects->getChildrenCount(), 1u);
  EXPECT_EQ(effects->getChildren()[0]->getPosition(), Point(30, 40));
  step(1, 0.02f);
  up(50, 40);
  EXPECT_EQ(effects->getChildrenCount(), 2u);
}

TEST_F(MouseEffectTest, EachEffectGoesAfterItsFade) {
  tap(30, 40);
  // After 0.2 s the effect is still there; at 0.45 s in total it has removed itself.
  step(1, 0.2f);
  EXPECT_EQ(effects->getChildrenCount(), 1u);
  step(1, 0.25f);
  EXPECT_EQ(effects->getChildrenCount(), 0u);
}

// A touch without the frame still uses up its period, so isReady is false until the next step
// although nothing was shown.
TEST_F(MouseEffectTest, MissingFrameShowsNothingUntilTheNextRefresh) {
  eng::SpriteFrameCache::shared()->removeSpriteFrames();
  tap(30, 40);
  EXPECT_EQ(effects->getChildrenCount(), 0u);
  EXPECT_FALSE(effects->isReady());
  step(1, 0.02f);
  EXPECT_TRUE(effects->isReady());
}

TEST_F(MouseEffectTest, DestroyedDelegateStopsObserving) {
  // The stage held the node, so taking it off frees it, and it has to clear the dispatcher's
  // pointer to itself.
  effects->removeFromParent();
  step();  // gone
  EXPECT_EQ(dispatcher()->getDelegate(), nullptr);
  tap(30, 40);  // no call into the destroyed node
}

}  // namespace
