// The controls as a game script drives them: built and wired in Lua through the generated
// bindings, touched through the engine's dispatcher.
#include "ScriptUiFixture.h"

using luatest::eval;
using luatest::run;

namespace {

using ScriptControlsTest = uitest::ScriptUiTest;

TEST_F(ScriptControlsTest, TipWindowClosesWhenTouchedOutside) {
  ASSERT_EQ(run(L, R"(
    w = CZorWindow:create(Window_Tip, WindowShowAction_Null, eng.Point(0, 0), eng.Point(0, 0))
    w:setContentSize(eng.Size(100, 100))
    w:setPosition(100, 100)
    w:setTouchEnabled(true)
    scene:addChild(w)
  )"), "");
  tap(150, 150);
  EXPECT_EQ(scene->getChildrenCount(), 1u);
  tap(10, 10);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ScriptControlsTest, DragEventsReachTheScript) {
  ASSERT_EQ(run(L, R"(
    log = {}
    local function control(x)
      local c = CZorDragControl:create()
      c:setContentSize(eng.Size(100, 100))
      c:setPosition(x, 0)
      scene:addChild(c)
      return c
    end
    src = control(0)
    dst = control(200)
    src:setDragType(2, 9)
    dst:setAcceptDrag(2)
    -- Objects inside event arguments come as engine objects: the script casts them.
    local function event(e) return tolua.cast(e, 'CZorDragEvent') end
    src:RegisterControlHandle(DragBegin, function(e)
      pos = event(e):getPos()
      log[#log + 1] = 'begin ' .. event(e):getValue()
    end)
    dst:RegisterControlHandle(DragAccept, function(self, c, e)
      log[#log + 1] = 'accept ' .. tostring(self == dst) .. ' ' .. tostring(c == dst) .. ' ' .. event(e):getType()
    end, true)
    src:RegisterControlHandle(DragEnd, function(e) log[#log + 1] = 'end' end)
    src:RegisterControlHandle(DragClicked, function(c) log[#log + 1] = 'clicked ' .. tostring(c == src) end)
  )"), "");
  tap(50, 50);
  down(50, 50);
  step(1, 0.11f);
  move(250, 50);
  up(250, 50);
  EXPECT_EQ(eval(L, "table.concat(log, ';')"), "clicked true;end;begin 9;accept true true 2;end");
  EXPECT_EQ(eval(L, "pos.x .. ',' .. pos.y"), "50,50");  // a copy: still there
}

TEST_F(ScriptControlsTest, TouchMaskReportsToTheScript) {
  ASSERT_EQ(run(L, R"(
    m = CZorTouchMask:create()
    m:setTouchHitBox(eng.Rect(10, 10, 50, 50))
    m:RegisterControlHandle(TouchHandleEvent, function(x, y) got = x .. ',' .. y end)
    scene:addChild(m)
  )"), "");
  tap(20, 30);
  step();
  EXPECT_EQ(eval(L, "got"), "20,30");
}

TEST_F(ScriptControlsTest, PickerStepsReportTheFrontItem) {
  ASSERT_EQ(run(L, R"(
    p = CZorPicker:create(eng.Size(200, 100), eng.Size(40, 40), nil)
    for i = 1, 4 do
      local image = eng.Node:create()
      image:setContentSize(eng.Size(40, 40))
      p:addItem(100 + i, image)
    end
    p:RegisterControlHandle(SelectChange, function(id) got = id end)
    scene:addChild(p)
    p:next()
  )"), "");
  step(9, 0.1f);
  EXPECT_EQ(eval(L, "got"), "104");
  EXPECT_EQ(eval(L, "p:getCurrentID() .. ' ' .. p:count()"), "104 4");
  EXPECT_EQ(eval(L, "p:atItem(9) == nil and p:getItem(102) ~= nil"), "true");
}

TEST_F(ScriptControlsTest, TimerTicksWithItselfAndGivesBackReplacedHandlers) {
  ASSERT_EQ(run(L, R"(
    t = ZorTimer:createZorTimer()
    n = 0
    t:SetBackCallFuc(function(self, dt) n = n + 1 who = self end, true)
    scene:addChild(t)
    t:StartZorTimer()
  )"), "");
  step(3, 0.25f);
  EXPECT_EQ(eval(L, "n .. ' ' .. tostring(who == t)"), "3 true");
  size_t before = lua->removed.size();
  ASSERT_EQ(run(L, "t:SetBackCallFuc(function(dt) last = dt end)"), "");
  EXPECT_EQ(lua->removed.size(), before + 1);
  step(1, 0.5f);
  EXPECT_EQ(eval(L, "last"), "0.5");
}

}  // namespace

namespace {
TEST_F(ScriptControlsTest, ShakeRunsFromTheScripts) {
  ASSERT_EQ(run(L, R"(
    n = eng.Node:create()
    n:setPosition(10, 20)
    scene:addChild(n)
    n:runAction(Shake:create(0.5, 3))
  )"), "");
  step(1, 0.2f);
  step(1, 0.4f);
  EXPECT_EQ(eval(L, "n:getPosition().x .. ',' .. n:getPosition().y"), "10,20");
}
}  // namespace
