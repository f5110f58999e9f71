// What a script can do around the kit's controls without breaking them, driven from Lua
// through the generated bindings: remove the children a control made, take a control off the
// stage while a finger is on it, change a list from its own tap handler, restart a timer a
// cleanup stopped, and put a screen's plain scroll view over the handlers behind it.
#include "KitFixture.h"
#include "ScriptUiFixture.h"

using luatest::eval;
using luatest::run;

namespace {

class ScriptKitRulesTest : public uitest::ScriptUiTest {
protected:
  zortest::MemoryResources* files = nullptr;
  void SetUp() override {
    ScriptUiTest::SetUp();
    files = uitest::installSans();
    uitest::addFrames({{"f0", eng::Size(100, 40)}, {"f1", eng::Size(10, 10)}});
  }
  void TearDown() override {
    ScriptUiTest::TearDown();
    uitest::dropFontsAndFrames();
  }
};

TEST_F(ScriptKitRulesTest, ButtonChildrenRemovedByTheScript) {
  ASSERT_EQ(run(L, R"(
    b = CZorButton:create('f0')
    b:SetCounter('f1', eng.Point(1, 1), 3)
    scene:addChild(b)
    b:removeChild(b:getChildByTag(1), true)
    collectgarbage()
  )"), "");
  step();
  ASSERT_EQ(run(L, R"(
    b:SetNumber(5, true)
    b:removeAllChildrenWithCleanup(true)
    collectgarbage()
  )"), "");
  step();
  ASSERT_EQ(run(L, "b:SetButtonAnchorPoint(eng.Point(0, 0))"), "");
  step();  // the layout that used to read the freed background
  EXPECT_EQ(eval(L, "b:getContentSize().width"), "0");
}

TEST_F(ScriptKitRulesTest, AButtonTakenOffTheStageMidPressWorksOnceBack) {
  ASSERT_EQ(run(L, R"(
    clicks = 0
    b = CZorButton:create('f0')
    b:setPosition(240, 160)
    b:RegisterControlHandle(ButtonEventChicked, function() clicks = clicks + 1 end)
    scene:addChild(b)
  )"), "");
  step();
  down(240, 160);
  ASSERT_EQ(run(L, "b:retain() scene:removeChild(b, false)"), "");
  up(240, 160);
  ASSERT_EQ(run(L, "scene:addChild(b) b:release()"), "");
  tap(240, 160);
  EXPECT_EQ(eval(L, "clicks"), "1");
}

TEST_F(ScriptKitRulesTest, AListTapHandlerThatRemovesItsRow) {
  ASSERT_EQ(run(L, R"(
    selected = 0
    l = CListView:create(eng.Size(100, 40), eng.Size(100, 20), ListViewTypeDirectionVertical)
    l:setPosition(190, 140)
    l:addItem(eng.Node:create())
    l:addItem(eng.Node:create())
    l:registerScriptEvent(ListViewEvent_Chicked, function(i) l:removeItem(i) end)
    l:registerScriptEvent(ListViewEvent_Selected, function() selected = selected + 1 end)
    scene:addChild(l)
  )"), "");
  step();
  tap(240, 170);  // the top row, index 0, goes
  EXPECT_EQ(eval(L, "selected .. ' ' .. l:count()"), "0 1");
  // Its pooled cell comes back as row 1, neither current nor selected: a tap selects it.
  ASSERT_EQ(run(L, "l:addItem(eng.Node:create())"), "");
  ASSERT_EQ(run(L, "l:registerScriptEvent(ListViewEvent_Chicked, function() end)"), "");
  tap(240, 150);
  EXPECT_EQ(eval(L, "selected .. ' ' .. l:count()"), "1 2");
}

TEST_F(ScriptKitRulesTest, ATimerACleanupStoppedStartsAgain) {
  ASSERT_EQ(run(L, R"(
    ticks = 0
    t = ZorTimer:createZorTimer()
    t:SetBackCallFuc(function() ticks = ticks + 1 end)
    scene:addChild(t)
    t:StartZorTimer()
    t:retain()
    t:removeFromParentAndCleanup(true)
    scene:addChild(t)
    t:release()
    t:StartZorTimer()
  )"), "");
  step(2, 0.1f);
  EXPECT_EQ(eval(L, "ticks"), "2");
}

TEST_F(ScriptKitRulesTest, AScreensScrollViewLetsTouchesThroughToTheHandlersBehind) {
  files->files["ui/scroll.json"] = R"({
 "ProjectInfo": {"Name": "Scroll", "Width": 480, "Height": 320},
 "Elements": [
  {"Name": "scroll", "Type": "ScrollView", "BaseProperty": {"ContentSize": {"Width": 100, "Height": 50}, "AnchorPoint": {"x": 0, "y": 0}, "Visible": true},
   "ScrollView": {"ScrollViewDirection": 1, "ClipsToBounds": true, "Bounds": false}}]})";
  ASSERT_EQ(run(L, R"(
    behind = 0
    s = CGameScheme:createScheme('ui/scroll.json')
    s:setTouchEnabled(false)
    scene:addChild(s)
    map = eng.Layer:create()
    map:registerScriptTouchHandler(function(kind) if kind == 'began' then behind = behind + 1 end return true end,
                                   false, 1, true)
    map:setTouchEnabled(true)
    scene:addChild(map)
    -- the view's corner at (200, 100): it covers (200, 100) to (300, 150)
    local w = s:getElement('scroll'):convertToWorldSpace(eng.Point(0, 0))
    s:setPosition(s:getPosition().x + 200 - w.x, s:getPosition().y + 100 - w.y)
  )"), "");
  step();
  tap(250, 125);
  ASSERT_EQ(run(L, "s:setVisible(false)"), "");
  tap(250, 125);
  EXPECT_EQ(eval(L, "behind"), "2");
}

}  // namespace
