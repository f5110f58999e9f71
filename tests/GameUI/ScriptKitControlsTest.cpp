// Progress bar, animation group, button, pop-up menu and combo box driven from Lua.
#include "ScriptUiFixture.h"
#include "engine/Animation.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"

using luatest::eval;
using luatest::run;

namespace {

// Frames "f0" .. "f3" of 10 x 10 on one texture (no pixels: nothing is drawn here).
class ScriptKitControlsTest : public uitest::ScriptUiTest {
protected:
  void SetUp() override {
    ScriptUiTest::SetUp();
    eng::Texture2D* texture = eng::autoreleased(new eng::Texture2D);
    for (int i = 0; i < 4; ++i)
      eng::SpriteFrameCache::shared()->addSpriteFrame(
          eng::SpriteFrame::createWithTexture(texture, eng::Rect(10.0f * i, 0, 10, 10)), "f" + std::to_string(i));
  }
  void TearDown() override {
    ScriptUiTest::TearDown();
    eng::AnimationCache::purgeSharedAnimationCache();
    eng::SpriteFrameCache::purgeSharedSpriteFrameCache();
  }
};

TEST_F(ScriptKitControlsTest, ProgressBar) {
  ASSERT_EQ(run(L, R"(
    bar = CProgressBar:create('f0', 'f1', false)
    bar:setType(1)
    bar:setPercentage(40)
    bar:setMidpoint(eng.Point(0, 0.5))
    local m = bar:getMidpoint()
    m.x = 9  -- a copy
  )"), "");
  EXPECT_EQ(eval(L, "bar:getMidpoint().x .. ',' .. bar:getMidpoint().y"), "0,0.5");
  EXPECT_EQ(eval(L, "CProgressBar:create('nothing', '', true) == nil"), "true");
  EXPECT_EQ(eval(L, "CProgressBar:create(eng.Sprite:createWithSpriteFrameName('f2'), nil, true):getChildrenCount()"),
            "1");
}

TEST_F(ScriptKitControlsTest, AnimationGroupTellsTheScriptWhenItFallsBack) {
  std::vector<eng::SpriteFrame*> frames = {eng::SpriteFrameCache::shared()->spriteFrameByName("f2")};
  eng::AnimationCache::shared()->addAnimation(eng::Animation::createWithSpriteFrames(frames, 0.1f), "hit");
  frames = {eng::SpriteFrameCache::shared()->spriteFrameByName("f0")};
  eng::AnimationCache::shared()->addAnimation(eng::Animation::createWithSpriteFrames(frames, 0.1f), "idle");
  ASSERT_EQ(run(L, R"(
    g = CZorAnimateGroup:create()
    g:setAnimation(0, 'idle')
    g:setAnimation(1, 'hit')
    g:registerScriptEvent(AnimateGroupEvent_ChangeAnimate, function(who) back = (who == g) end)
    scene:addChild(g)
    ok = tostring(g:startup(0)) .. ' ' .. tostring(g:playAnimate(1)) .. ' ' .. tostring(g:playAnimate(7))
  )"), "");
  EXPECT_EQ(eval(L, "ok"), "true true false");
  step(2, 0.1f);
  EXPECT_EQ(eval(L, "back"), "true");
}

}  // namespace
