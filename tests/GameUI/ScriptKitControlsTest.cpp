// Progress bar, animation group, button, pop-up menu and combo box driven from Lua.
#include "KitFixture.h"
#include "ScriptUiFixture.h"
#include "engine/Animation.h"

using luatest::eval;
using luatest::run;

namespace {

// Frames "f0" .. "f3" of 10 x 10; DejaVu Sans installed as "sans".
class ScriptKitControlsTest : public uitest::ScriptUiTest {
protected:
  void SetUp() override {
    ScriptUiTest::SetUp();
    uitest::installSans();
    uitest::addFrames({{"f0", eng::Size(10, 10)},
                       {"f1", eng::Size(10, 10)},
                       {"f2", eng::Size(10, 10)},
                       {"f3", eng::Size(10, 10)}});
  }
  void TearDown() override {
    // The stage and the script's objects go first, then the animations that refer to the frames,
    // and the fonts and frames last.
    ScriptUiTest::TearDown();
    eng::AnimationCache::purgeSharedAnimationCache();
    uitest::dropFontsAndFrames();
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
  // getMidpoint hands the script a copy, so writing 9 to m.x must leave the bar at 0.
  EXPECT_EQ(eval(L, "bar:getMidpoint().x .. ',' .. bar:getMidpoint().y"), "0,0.5");
  EXPECT_EQ(eval(L, "CProgressBar:create('nothing', '', true) == nil"), "true");
  // A nil background is allowed and adds no node, which leaves the timer as the one child.
  EXPECT_EQ(eval(L, "CProgressBar:create(eng.Sprite:createWithSpriteFrameName('f2'), nil, true):getChildrenCount()"),
            "1");
}

// Each animation has one frame of 0.1 s. Key 0 becomes the main animation through startup, and key
// 1 plays over it once. Key 7 was never set, so it is refused with false.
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
  // Two steps of 0.1 s outlast the single frame of 'hit', so the group returns to 'idle' and calls
  // the handler with itself.
  step(2, 0.1f);
  EXPECT_EQ(eval(L, "back"), "true");
}

TEST_F(ScriptKitControlsTest, ButtonClicksAndChecks) {
  ASSERT_EQ(run(L, R"(
    log = {}
    b = CZorButton:create('f0')
    b:SetStateSprite(ButtonState_Normal, 'f1')
    b:EnableCheckBox(true)
    b:setPosition(100, 100)
    b:RegisterControlHandle(ButtonEventChicked, function(self) log[#log + 1] = 'click ' .. tostring(self == b) end, true)
    b:RegisterControlHandle(ButtonEventChecked, function(on) log[#log + 1] = 'checked ' .. tostring(on) end)
    scene:addChild(b)
  )"), "");
  step();  // the first layout sizes the button to its frame
  EXPECT_EQ(eval(L, "CZorButton:create():getContentSize().width .. ' ' .. b:getContentSize().width"), "0 10");
  // One tap gives two events in a fixed order: the click, with the button itself because of the
  // trailing true, and then the check with its new state.
  tap(105, 105);
  EXPECT_EQ(eval(L, "table.concat(log, ';') .. ' ' .. tostring(b:isSelected())"), "click true;checked true true");
}

TEST_F(ScriptKitControlsTest, MenuButtonReportsAndTheMenuCloses) {
  // Ids are unique in a menu: asking for id 7 again returns the button already there and does not
  // add a second one.
  ASSERT_EQ(run(L, R"(
    m = CZorMenu:create('f0', 'sans', 14, eng.Size(80, 20))
    m:setPosition(100, 100)
    scene:addChild(m)
    local b = m:addButton(7, 'Go')
    b:RegisterControlHandle(ButtonEventChicked, function() picked = 7 end)
    same = m:addButton(7, 'Other') == b
  )"), "");
  EXPECT_EQ(eval(L, "same"), "true");
  tap(110, 110);
  EXPECT_EQ(eval(L, "picked"), "7");
  // The script never closes the menu. Choosing a button runs its handler and also takes the menu
  // off the stage.
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ScriptKitControlsTest, ComboBoxChoiceReachesTheScriptOnce) {
  ASSERT_EQ(run(L, R"(
    c = CZorComboBox:create('f0', eng.Size(200, 30), 'f1', nil, 'f2', 'f3', 'f2', 'sans', 14)
    c:AddItem('copper')
    c:AddItem('gold', eng.StringObject:create('g'))
    got = {}
    c:RegisterControlHandle(ComboBoxEventCurrentChange, function(i) got[#got + 1] = i end)
    scene:addChild(c)
  )"), "");
  // After this step the combo box must hold the StringObject by its own reference, or reading 'g'
  // back below would touch a freed object.
  step();  // the value's pending release goes
  ASSERT_EQ(run(L, "c:setCurrentIndex(1)"), "");
  // Indexes start at 0, so 1 is 'gold'. The list got has a single entry, which shows that one
  // change made from the script is reported once.
  EXPECT_EQ(eval(L, "table.concat(got, ',') .. ' ' .. c:getCurrentIndex() .. ' ' .. c:getCurrentText() .. ' ' .. c:count()"),
            "1 1 gold 2");
  EXPECT_EQ(eval(L, "c:getCurrentValue():getCString()"), "g");
  EXPECT_EQ(eval(L, "tostring(c:getItemText(5))"), "nil");
}

}  // namespace
