/*
 * Plays short animations through a group on a running stage and reads the frame shown from the x
 * of the texture rectangle. The main animation loops in silence. Another one plays over it once,
 * after which the script handler is called and the main loop resumes, unless the handler has
 * chosen something else.
 */
#include <gtest/gtest.h>
#include "GameUI/ZorAnimateGroup.h"
#include "UiFixture.h"
#include "engine/Animation.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

using namespace uitest;

namespace {

// Animations of one-texel frames: the frame shown is the texture rectangle's x.
class ZorAnimateGroupTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    texture = eng::autoreleased(new eng::Texture2D);
    // The texture is autoreleased, so this reference keeps it alive over the steps of a test.
    texture->retain();
    texture->initWithData(nullptr, 0, eng::PixelFormat::RGBA8888, 8, 1, eng::Size(8, 1));
  }
  void TearDown() override {
    // The cached animations hold frames on the texture, so they go before it is released.
    eng::AnimationCache::purgeSharedAnimationCache();
    texture->release();
    UiTest::TearDown();
  }
  // Frames first..first+n-1, 0.1 s each.
  eng::Animation* frames(int first, int n) {
    std::vector<eng::SpriteFrame*> list;
    for (int i = 0; i < n; ++i)
      list.push_back(eng::SpriteFrame::createWithTexture(texture, eng::Rect(float(first + i), 0, 1, 1)));
    return eng::Animation::createWithSpriteFrames(list, 0.1f);
  }
  static int shown(CZorAnimateGroup* g) { return int(g->getTextureRect().origin.x); }
  // Key 1 shows x 0 and 1, and key 2 shows x 4 to 6, so the number shown tells which animation is
  // running.
  CZorAnimateGroup* group() {
    CZorAnimateGroup* g = CZorAnimateGroup::create();
    g->setAnimation(1, frames(0, 2));
    eng::AnimationCache::shared()->addAnimation(frames(4, 3), "attack");
    g->setAnimation(2, "attack");
    g->registerScriptEvent(AnimateGroupEvent_ChangeAnimate, 9);
    scene->addChild(g);
    return g;
  }
  eng::Texture2D* texture = nullptr;
};

TEST_F(ZorAnimateGroupTest, OtherAnimationPlaysOnceThenTheMainLoopsAgain) {
  CZorAnimateGroup* g = group();
  ASSERT_TRUE(g->startup(1));
  step(1, 0.05f);
  EXPECT_EQ(shown(g), 0);
  step(1, 0.1f);
  EXPECT_EQ(shown(g), 1);
  // The time is now 0.35 s. One loop takes 0.2 s, which leaves 0.15 s into the second loop, its
  // second frame.
  step(2, 0.1f);
  EXPECT_EQ(shown(g), 1);  // looping: 0, 1, 0, 1
  EXPECT_TRUE(calls().empty());

  ASSERT_TRUE(g->playAnimate(2));
  step(1, 0.01f);
  EXPECT_EQ(shown(g), 4);
  step(2, 0.1f);
  EXPECT_EQ(shown(g), 6);
  EXPECT_TRUE(calls().empty());
  // This passes the attack's 0.3 s, so the report comes here and not a step earlier.
  step(1, 0.1f);
  EXPECT_EQ(calls(), Lines{"9(" + obj(g) + ")"});  // the group is the one argument
  step(1, 0.05f);
  EXPECT_EQ(shown(g), 0);
  step(4, 0.1f);
  EXPECT_EQ(calls().size(), 1u);  // the main animation never reports
}

TEST_F(ZorAnimateGroupTest, UnknownKeysAndNames) {
  CZorAnimateGroup* g = group();
  g->setAnimation(3, "no such animation");
  g->setAnimation(3, static_cast<eng::Animation*>(nullptr));
  ASSERT_TRUE(g->startup(1));
  eng::Action* running = g->getRunningAnimate();
  EXPECT_FALSE(g->playAnimate(3));
  EXPECT_EQ(g->getRunningAnimate(), running);  // still the main loop
  // The failed start still makes 5 the main key. When the attack ends it is reported as usual, but
  // nothing is left to run.
  EXPECT_FALSE(g->startup(5));  // main key 5 has nothing: the fall-back plays nothing
  ASSERT_TRUE(g->playAnimate(2));
  step(5, 0.1f);
  EXPECT_EQ(calls().size(), 1u);
  EXPECT_EQ(g->getRunningAnimate(), nullptr);
}

TEST_F(ZorAnimateGroupTest, HandlerMayStartAnotherAnimationOrRemoveTheGroup) {
  CZorAnimateGroup* g = group();
  g->startup(1);
  g->playAnimate(2);
  // The handler starts the attack again from inside its own report, and the group must not put the
  // main loop over that choice.
  script->onFunction = [&](int) { g->playAnimate(2); };  // the attack once more
  step(4, 0.1f);
  EXPECT_EQ(calls().size(), 1u);
  EXPECT_GE(shown(g), 4);  // the script's choice, not the main loop over it
  // The second report removes the group while the group is still calling the handler.
  script->onFunction = [&](int) { g->removeFromParent(); };
  step(4, 0.1f);
  EXPECT_EQ(calls().size(), 2u);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}

}  // namespace
