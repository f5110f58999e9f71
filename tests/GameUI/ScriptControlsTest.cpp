// The controls as a game script drives them: built and wired in Lua through the generated
// bindings, touched through the engine's dispatcher.
#include "GameUI/ZorSpriteBatch.h"
#include "GameUI/ZorStackedView.h"
#include "GameUI/ZorTabBar.h"
#include "fixtures/MemoryResources.h"
#include "fixtures/PelfFiles.h"
#include "GameUI/ZorSpriteJoint.h"
#include "GameUI/ZorSwitch.h"
#include "GameUI/ZorSlider.h"
#include "ScriptUiFixture.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"

using luatest::eval;
using luatest::run;

namespace {

using ScriptControlsTest = uitest::ScriptUiTest;

TEST_F(ScriptControlsTest, TipWindowClosesWhenTouchedOutside) {
  // run gives back the error text of the script, so an empty string means that the whole chunk
  // ran.
  ASSERT_EQ(run(L, R"(
    w = CZorWindow:create(Window_Tip, WindowShowAction_Null, eng.Point(0, 0), eng.Point(0, 0))
    w:setContentSize(eng.Size(100, 100))
    w:setPosition(100, 100)
    w:setTouchEnabled(true)
    scene:addChild(w)
  )"), "");
  tap(150, 150);
  EXPECT_EQ(scene->getChildrenCount(), 1u);
  // The first tap falls on the window and leaves it on the stage. This one is well outside it, and
  // the window removes itself without any call from the script.
  tap(10, 10);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// Two 100 x 100 controls stand at x 0 and x 200. The source carries type 2 and value 9, and the
// target accepts type 2, so the events must show these same numbers. A handler registered with a
// trailing true gets the control itself as an extra first argument, which is why DragAccept takes
// self before c and e.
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
    -- Objects inside event arguments come as their own class: no cast before calling them.
    src:RegisterControlHandle(DragBegin, function(e)
      pos = e:getPos()
      log[#log + 1] = 'begin ' .. e:getValue() .. ' ' .. tolua.type(e)
    end)
    dst:RegisterControlHandle(DragAccept, function(self, c, e)
      log[#log + 1] = 'accept ' .. tostring(self == dst) .. ' ' .. tostring(c == dst) .. ' ' .. e:getType()
    end, true)
    src:RegisterControlHandle(DragEnd, function(e) log[#log + 1] = 'end' end)
    src:RegisterControlHandle(DragClicked, function(c) log[#log + 1] = 'clicked ' .. tostring(c == src) end)
  )"), "");
  // A plain tap reports a click and then an end, although no drag has begun. That accounts for the
  // first two entries of the log.
  tap(50, 50);
  down(50, 50);
  // The finger rests for 0.11 s before it moves, unlike in the tap above. It then goes to x 250,
  // inside the target's 200 to 300, and the release there reports the accept before the end.
  step(1, 0.11f);
  move(250, 50);
  up(250, 50);
  EXPECT_EQ(eval(L, "table.concat(log, ';')"), "clicked true;end;begin 9 CZorDragEvent;accept true true 2;end");
  // The script kept the position from the begin event, and it is read here after the whole drag is
  // over. It holds the point of the press, not that of the release.
  EXPECT_EQ(eval(L, "pos.x .. ',' .. pos.y"), "50,50");  // a copy: still there
}

TEST_F(ScriptControlsTest, TouchMaskReportsToTheScript) {
  ASSERT_EQ(run(L, R"(
    m = CZorTouchMask:create()
    m:setTouchHitBox(eng.Rect(10, 10, 50, 50))
    m:RegisterControlHandle(TouchHandleEvent, function(x, y) got = x .. ',' .. y end)
    scene:addChild(m)
  )"), "");
  // The hit box starts at (10, 10) and is 50 wide and high, so it reaches to (60, 60) and holds
  // this point. The mask stands at the origin, so its own coordinates and those of the stage
  // agree.
  tap(20, 30);
  step();
  EXPECT_EQ(eval(L, "got"), "20,30");
}

// Four items with ids 101 to 104 are added, and one call of next brings 104 to the front: from the
// first item the ring turns round to the last. The handler receives the id, not the index.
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
  // Nine steps of 0.1 s give the turn 0.9 s to finish before the result is read.
  step(9, 0.1f);
  EXPECT_EQ(eval(L, "got"), "104");
  EXPECT_EQ(eval(L, "p:getCurrentID() .. ' ' .. p:count()"), "104 4");
  // Index 9 lies past the four items and gives nil, while getItem finds its item by id.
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
  // Each of the three steps gives one tick. The handler was set with a trailing true, so it
  // receives the timer before the time step.
  step(3, 0.25f);
  EXPECT_EQ(eval(L, "n .. ' ' .. tostring(who == t)"), "3 true");
  // The spy engine lists the handlers it was told to drop. Setting a second handler must add
  // exactly one entry, or the replaced Lua function would stay referenced.
  size_t before = lua->removed.size();
  ASSERT_EQ(run(L, "t:SetBackCallFuc(function(dt) last = dt end)"), "");
  EXPECT_EQ(lua->removed.size(), before + 1);
  // Without the trailing true the time step is the first argument, so last becomes the 0.5 of this
  // step.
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
  // The two steps add up to 0.6 s, longer than the shake's 0.5 s, so the node must be back at its
  // exact starting point.
  step(1, 0.2f);
  step(1, 0.4f);
  EXPECT_EQ(eval(L, "n:getPosition().x .. ',' .. n:getPosition().y"), "10,20");
}
}  // namespace

namespace {
// Sprite frames of 12 x 12 on a texture without pixels: enough for geometry.
class ScriptPicturesTest : public ScriptControlsTest {
protected:
  void SetUp() override {
    ScriptControlsTest::SetUp();
    // These are the names the scripts below hand to the controls. Any other name, such as
    // 'nothing', stands for a missing frame.
    for (const char* name : {"cell", "thumb", "track", "bar"})
      eng::SpriteFrameCache::shared()->addSpriteFrame(uitest::blankFrame(12, 12), name);
  }
  void TearDown() override {
    // The base goes first, so that the script's scene is let go and the stage is taken down before
    // the frames leave the cache.
    ScriptControlsTest::TearDown();
    eng::SpriteFrameCache::purgeSharedSpriteFrameCache();
  }
};

// Builds one panel through the factory, one by separate calls with a single cell placed by hand,
// and one with a cell width of zero, which must come back as nil.
TEST_F(ScriptPicturesTest, TiledPanelFromTheScripts) {
  ASSERT_EQ(run(L, R"(
    p = ZorSpriteBatch:createWithSFrame(eng.Size(200, 100), ZorSpriteBatch_List, ZorSpriteBatchChild_9Sprite,
                                        'cell', eng.Size(64, 32), eng.Point(-1, -1), eng.Size(64, 32))
    scene:addChild(p)
    q = ZorSpriteBatch:create(eng.Size(100, 100), eng.Size(10, 10))
    q:SetTyped(ZorSpriteBatch_Pos, ZorSpriteBatchChild_Nor)
    q:CreateSpriteBatch(false, 'cell')
    q:AddCell(eng.Size(0, 0), eng.Rect(0, 0, 0, 0), eng.Point(7, 8))
    q:setShowBound(true)
    bad = ZorSpriteBatch:createWithSFrame(eng.Size(100, 100), 0, 0, 'cell', eng.Size(0, 10))
  )"), "");
  // Cells of 64 x 32 fit three times across 200 and three times down 100, which makes the nine
  // cells. The second panel is not on the stage, so child 0 is the factory's.
  auto* p = static_cast<ZorSpriteBatch*>(scene->getChildren().at(0));
  EXPECT_EQ(p->getBatchNode()->getChildrenCount(), 81u);  // nine cells of nine pieces
  // The batch node is found under tag 1. It holds the one cell added by hand, and showing the
  // bounds adds nothing to it.
  EXPECT_EQ(eval(L, "q:getChildByTag(1):getChildrenCount()"), "1");
  EXPECT_EQ(eval(L, "bad"), "nil");
}
}  // namespace

namespace {
// A panel built step by step from a script gets the cells the factory makes: the same pieces
// at the same places, for a grid of nine-slice cells and for the lines of a table.
TEST_F(ScriptPicturesTest, TiledPanelBuiltStepByStepMatchesTheFactory) {
  // Each case adds the factory's panel first and the stepped one right after it, so the children
  // of the stage form pairs: 0 with 1 for the grid, 2 with 3 for the table. The stepped panel sets
  // its type, then works out its size, then creates the batch, and fills in the cells last.
  ASSERT_EQ(run(L, R"(
    local cases = {
      {ZorSpriteBatch_List, ZorSpriteBatchChild_9Sprite, eng.Point(-1, -1), eng.Size(64, 32), eng.Rect(2, 2, 8, 8)},
      {ZorSpriteBatch_Table, ZorSpriteBatchChild_Nor, eng.Point(0, 0), eng.Size(0, 0), eng.Rect(0, 0, 0, 0)},
    }
    for _, c in ipairs(cases) do
      scene:addChild(ZorSpriteBatch:createWithSFrame(eng.Size(200, 100), c[1], c[2], 'cell', eng.Size(64, 32),
                                                     c[3], c[4], c[5]))
      local p = ZorSpriteBatch:create(eng.Size(200, 100), eng.Size(64, 32))
      p:SetTyped(c[1], c[2], c[3])
      p:CalculateSize()
      p:CreateSpriteBatch(false, 'cell')
      p:AddCell(c[4], c[5])
      scene:addChild(p)
    end
  )"), "");
  const std::vector<eng::Node*>& panels = scene->getChildren();
  ASSERT_EQ(panels.size(), 4u);
  for (size_t i = 0; i < panels.size(); i += 2) {
    SCOPED_TRACE(i / 2);
    const auto* made = static_cast<ZorSpriteBatch*>(panels[i]);
    const auto* stepped = static_cast<ZorSpriteBatch*>(panels[i + 1]);
    EXPECT_EQ(stepped->getColumns(), made->getColumns());
    EXPECT_EQ(stepped->getRows(), made->getRows());
    const std::vector<eng::Node*>& want = made->getBatchNode()->getChildren();
    const std::vector<eng::Node*>& got = stepped->getBatchNode()->getChildren();
    // Two empty panels would match without proving anything, so the factory's must have some
    // pieces. Equal counts are asserted next because the loop uses one index for both lists.
    ASSERT_GT(want.size(), 2u);
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
      // Pieces are compared by index, so both ways must also add them in the same order.
      EXPECT_TRUE(got[k]->getPosition().equals(want[k]->getPosition())) << k;
      EXPECT_EQ(got[k]->getScaleX(), want[k]->getScaleX()) << k;
      EXPECT_EQ(got[k]->getScaleY(), want[k]->getScaleY()) << k;
      EXPECT_EQ(got[k]->getRotation(), want[k]->getRotation()) << k;
      EXPECT_TRUE(static_cast<eng::Sprite*>(got[k])->getTextureRect().equals(
          static_cast<eng::Sprite*>(want[k])->getTextureRect()))
          << k;
    }
  }
}

TEST_F(ScriptPicturesTest, MirroredJointFromTheScripts) {
  ASSERT_EQ(run(L, R"(
    j = ZorSpriteJoint:create(ZorSpriteType4, 'cell')
    j:setShowBound(true)
    size = j:getContentSize()
    k = ZorSpriteJoint:create(ZorSpriteType2V, 'cell', eng.Size(5, 5), eng.Rect(1, 1, 2, 2))
    none = ZorSpriteJoint:create(ZorSpriteType2H, 'nothing')
  )"), "");
  // The 12 x 12 frame is mirrored in both directions, and 12 + 12 gives 24 each way.
  EXPECT_EQ(eval(L, "size.width .. 'x' .. size.height"), "24x24");
  // The size of 5 x 5 passed for k does not shrink it: two 12-point halves still make it 24 high.
  // An unknown frame name gives nil instead of an empty joint.
  EXPECT_EQ(eval(L, "k:getContentSize().height .. ' ' .. tostring(none)"), "24 nil");
}
}  // namespace

namespace {
TEST_F(ScriptPicturesTest, SliderAndSwitchFromTheScripts) {
  ASSERT_EQ(run(L, R"(
    s = CZorSlider:createWithSpriteFrameName('track', 'bar', 'thumb')
    s:setPosition(240, 160)
    scene:addChild(s)
    s:RegisterControlHandle(SliderEvent_ValueChange, function(self, v) got = v who = self end, true)
    s:setValue(0.5)
    quiet = CZorSlider:createWithSprite(eng.Sprite:createWithSpriteFrameName('track'),
                                        eng.Sprite:createWithSpriteFrameName('bar'),
                                        eng.Sprite:createWithSpriteFrameName('thumb'))
    quiet:setValue(0.25, false)
    missing = CZorSlider:createWithSpriteFrameName('track', 'nothing', 'thumb')
    w = CZorSwitch:createWithSpriteFrameName('track', 'thumb')
    w:setOnSide(false)
    w:setStatus(true)
  )"), "");
  // Setting the value from the script calls the handler at once, with no step in between. The
  // second slider has no handler of its own, so got keeps the 0.5 of the first.
  EXPECT_EQ(eval(L, "got .. ' ' .. tostring(who == s) .. ' ' .. quiet:getValue()"), "0.5 true 0.25");
  EXPECT_EQ(eval(L, "missing"), "nil");
  // The track is centred on x 240 and reaches from 234 to 246, so this tap asks for the full value
  // of 1 and is reported like a value set by the script.
  tap(246, 160);  // the right end of the 12-point track
  EXPECT_EQ(eval(L, "got .. ' ' .. s:getValue()"), "1 1");
  // Status and on-side are separate settings: turning the switch on leaves the side as it was set.
  EXPECT_EQ(eval(L, "tostring(w:getStatus()) .. ' ' .. tostring(w:getOnSide())"), "true false");
}
}  // namespace

namespace {
TEST_F(ScriptPicturesTest, ListViewFromTheScripts) {
  ASSERT_EQ(run(L, R"(
    l = CListView:create(eng.Size(100, 200), eng.Size(100, 40), ListViewTypeDirectionVertical, 1)
    for i = 1, 3 do
      local n = eng.Node:create()
      n:setContentSize(eng.Size(100, 40))
      l:addItem(n)
    end
    log = {}
    l:registerScriptEvent(ListViewEvent_Chicked, function(i) log[#log + 1] = 'clicked ' .. i end)
    l:registerScriptEvent(ListViewEvent_Selected, function(old, new) log[#log + 1] = 'selected ' .. old .. '>' .. new end)
    scene:addChild(l)
  )"), "");
  // Rows are 40 high and fill the 200-point view from the top: index 0 covers y 160 to 200 and
  // index 1 covers 120 to 160. The click is reported before the selection, and -1 stands for no
  // earlier selection.
  tap(50, 150);  // the second cell: the three rest at the top of the view
  EXPECT_EQ(eval(L, "table.concat(log, ';')"), "clicked 1;selected -1>1");
  EXPECT_EQ(eval(L, "l:count() .. ' ' .. tostring(l:getCell(1):getNode() == l:getItem(1))"), "3 true");
  // Removing row 0 moves the selected row from index 1 to 0. Selecting index 1 therefore reports a
  // change from 0 to 1, although the number passed is the same as before.
  ASSERT_EQ(run(L, "l:removeItem(0) l:setCurrentWithIndex(1)"), "");
  EXPECT_EQ(eval(L, "l:count() .. ' ' .. log[#log]"), "2 selected 0>1");
}

TEST_F(ScriptPicturesTest, ClippingNodeFromAFrame) {
  // An error from getStencil would show up in the text run returns, so the call itself is tested
  // even though its result is not compared.
  ASSERT_EQ(run(L, R"(
    c = eng.ClippingNode:createSpriteFrameName('cell')
    size = c:getStencil() and 'stencil' or 'none'
    missing = eng.ClippingNode:createSpriteFrameName('nothing')
  )"), "");
  EXPECT_EQ(eval(L, "tostring(c ~= nil) .. ' ' .. tostring(missing)"), "true nil");
}
}  // namespace

namespace {
TEST_F(ScriptPicturesTest, StackedViewFromTheScripts) {
  ASSERT_EQ(run(L, R"(
    v = CZorStackedView:create('cell', eng.Size(0, 0))
    w = CZorStackedView:create(MovePageType_None, 'cell', eng.Size(100, 60))
    a = eng.Node:create()
    b = eng.Node:create()
    v:addLayer(1, a)
    v:addLayer(2, b)
    v:showLayer(2)
  )"), "");
  // A size of zero takes the frame's own width of 12, while a given size replaces it.
  EXPECT_EQ(eval(L, "v:getContentSize().width .. ' ' .. w:getContentSize().width"), "12 100");
  // Showing layer 2 hides layer 1 but keeps it in the view, where its key still finds it.
  EXPECT_EQ(eval(L, "tostring(a:isVisible()) .. ' ' .. tostring(b:isVisible()) .. ' ' .. tostring(v:getLayer(1) == a)"),
            "false true true");
  EXPECT_EQ(eval(L, "v:getLayer(3)"), "nil");
}
}  // namespace

namespace {
TEST_F(ScriptPicturesTest, TabBarFromTheScripts) {
  zortest::MemoryResources* resources = zortest::MemoryResources::install();
  zortest::PelfFont font;
  // One glyph is enough, since every tab is labelled 'A'.
  font.glyphs = {{'A', 0, 0, 0, 4, 4, 0, 0, 0, 0, 5}};
  resources->files["font/an_huang_zhengchang.pelf"] = zortest::writePelf(font);
  eng::SpriteFrameCache::shared()->addSpriteFrame(uitest::blankFrame(120, 12), "strip");
  ASSERT_EQ(run(L, R"(
    b = CZorTabBar:create(eng.Size(0, 0), 'strip', 'cell', 'thumb', 'any.pelf')
    for i = 1, 3 do b:addItem(i * 10, 'A', i ~= 3) end
    b:RegisterControlHandle(TabBarSelectChange, function(id) got = id end)
    v = CZorStackedView:create(MovePageType_None, 'cell', eng.Size(0, 0))
    page = eng.Node:create()
    v:addLayer(20, page)
    b:setAssociateStackedView(v)
    scene:addChild(b)
    b:setCurrentTab(20)
  )"), "");
  // The tab's id is also the key of the layer, so choosing tab 20 shows the page stored under 20
  // in the associated view, besides calling the handler.
  EXPECT_EQ(eval(L, "got .. ' ' .. b:getCurrentTab() .. ' ' .. tostring(page:isVisible())"), "20 20 true");
  // The tabs are 12 wide and stand side by side, so x 30 falls in the third, 24 to 36, and x 6 in
  // the first.
  tap(30, 6);  // the third tab is disabled
  EXPECT_EQ(eval(L, "b:getCurrentTab() .. ' ' .. tostring(b:itemEnabled(30))"), "20 false");
  tap(6, 6);
  EXPECT_EQ(eval(L, "got .. ' ' .. tostring(b:getTabItemNode(10) ~= nil) .. ' ' .. tostring(b:getTabItemNode(5))"),
            "10 true nil");
  ASSERT_EQ(run(L, "b:removeAllItem()"), "");
  // With all tabs removed no id is current, and -1 says so.
  EXPECT_EQ(eval(L, "b:getCurrentTab()"), "-1");
  // The resources were installed for the whole process, so they are taken out again for the tests
  // that follow.
  zortest::MemoryResources::uninstall();
}
}  // namespace
