// The map as a game script drives it: built in Lua through the generated bindings from a tile
// directory, objects placed and tapped, the move-end event and the default arguments.
#include <gtest/gtest.h>
#include "GameSource/Map/MapFixture.h"
#include "bindings/ToluaSupport.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "fixtures/LuaTestUtil.h"
#include "fixtures/SpyLuaEngine.h"

extern "C" {
#include <lua.h>
}

using luatest::eval;
using luatest::run;
using namespace maptest;

namespace {

// Runs the map tests against a real Lua state. The base class calls installEngine() during its
// SetUp(), so L is ready for the lines after that call. The inherited script pointer stays null
// here, because only the base version of installEngine() sets it.
class MapScriptTest : public MapTest {
protected:
  lua_State* L = nullptr;
  void installEngine() override {
    zortest::SpyLuaEngine* lua = zortest::SpyLuaEngine::install();
    ASSERT_NE(lua, nullptr);
    L = lua->state();
  }
  void SetUp() override {
    MapTest::SetUp();
    // The chunks reach the running scene through this global, which lets a script put its map on
    // the stage.
    zor_pushobject(L, scene, "eng::Scene");
    lua_setglobal(L, "scene");
    // A failed check ends the chunk with its message.
    ASSERT_EQ(run(L, R"(
      function check(ok, what) if not ok then error(what, 2) end end
      function eq(got, want, what)
        if got ~= want then error(string.format('%s: got %s, want %s', what, tostring(got), tostring(want)), 2) end
      end
    )"), "");
    // Four tiles on a 1000 x 750 grid make a map of 2000 x 1500. The images are only 8 x 8, since
    // these tests need them to load, not to fill the grid.
    description("world", "w=\"2000\" h=\"1500\" iw=\"1000\" ih=\"750\" hcount=\"2\" vcount=\"2\" suffix=\"png\"");
    for (const char* tile : {"world/0_0.png", "world/0_1.png", "world/1_0.png", "world/1_1.png"})
      resources->files[tile] = solidPng(8, 8, {10, 20, 30});
  }
  void TearDown() override {
    // The globals keep engine objects reachable from Lua. They are cleared and collected while the
    // engine still stands, before the base class takes it down.
    run(L, "scene = nil map = nil collectgarbage()");
    MapTest::TearDown();
  }
};

TEST_F(MapScriptTest, AScriptBuildsATiledMapAndHearsItsEvents) {
  // Object positions count from the map's centre, (1000, 750). With the offset at (-520, -430) the
  // object at (0, 0) appears at (480, 320), the middle of the view, so its 40 x 40 picture has its
  // corner at (460, 300). The id is refused the second time because object 3 already holds it. The
  // handlers only add to the log, which is read after the touches below.
  ASSERT_EQ(run(L, R"(
    log = {}
    eq(CMapBase:createWithTile('missing'), nil, 'no tile map')
    eq(CMapTile:create('missing'), nil, 'no tile description')
    check(CMapTile:create('world') ~= nil, 'a tile map alone')
    map = CMapBase:createWithTile('world')
    eq(tolua.type(map), 'CMapBase', 'tracked as a map')
    eq(tolua.type(map:getScene()), 'CMapScene', 'its container')
    map:setMaxScale(2)
    map:setZoomScale(1)
    map:setContentOffset(eng.Point(-520, -430), false)
    local square = eng.Node:create()
    square:setContentSize(eng.Size(40, 40))
    local obj = map:createObject(3, eng.Point(0, 0), square, nil, nil)
    eq(obj:GetID(), 3, 'GetID')
    eq(map:getObject(3), obj, 'getObject')
    eq(map:createObject(3, 0, 0, 'a', 'b', 'c'), nil, 'an id in use')
    obj:setEnable(false)
    eq(obj:isEnable(), false, 'isEnable')
    obj:setEnable(true)
    local r = map:GetMapObjectRectToScreen(obj)
    eq(r.origin.x, 460, 'rect x') eq(r.origin.y, 300, 'rect y') eq(r.size.width, 40, 'rect width')
    map:RegisterControlHandle(MapEvent_ObjectChicked, function(o)
      log[#log + 1] = 'tap ' .. (o and o:GetID() or 'nothing')
    end)
    map:RegisterControlHandle(MapEvent_MoveEnd, function(m, x, y)
      log[#log + 1] = string.format('moved %s %d %d', tostring(m == map), x, y)
    end, true)
    local ui = eng.Node:create()
    map:AddUINodeToScene(ui)
    eq(ui:getTag(), 1, 'a UI node')
    map:getScene():AddUINode(eng.Node:create(), 4)
    map:AddNodeWithOutClick(eng.Node:create())
    map:setGUINode(CGUILayer:create(), 3)
    map:setGUIScheme('ui/missing.json')
    local hud = CGameScheme:createSchemeWhitNode(eng.Node:create(), 'hud')
    map:setGUIScheme(hud, 3)
    eq(map:getChildByTag(100), hud, 'setGUIScheme')
    map:setBounceShow(eng.Color4B(255, 0, 0, 255), 12)
    scene:addChild(map)
  )"), "");
  // The first tap lands on the object's centre and the second on empty map, which calls the same
  // handler with nil. The third touch moves before it lifts, so it counts as a drag and not as a
  // tap.
  down(480, 320);
  up(480, 320);
  down(100, 100);
  up(100, 100);
  down(500, 300);
  move(490, 300);
  up(490, 300);
  // The order matters as much as the entries: one move-end comes before any tap, and the drag adds
  // the last. That drag goes 10 points to the left and the offset ends 20 lower, at -540, with y
  // unchanged.
  EXPECT_EQ(eval(L, "table.concat(log, '; ')"),
            "moved true -520 -430; tap 3; tap nothing; moved true -540 -430");
  // Calls with false or a duration of 0 take effect at once, so the script can read the result on
  // the next line. The zoom is rounded to tenths before it is compared, because 0.8 has no exact
  // binary form. At the end removeAllObject has to leave the container without children, the UI
  // node added straight to it included.
  ASSERT_EQ(run(L, R"(
    map:FocusPosition(eng.Point(1000, 750), false)
    local o = map:getObject(3)
    map:FocusObject(o, nil)  -- nil passes false: at once
    eq(map:getZoomScale(), 1, 'getZoomScale')
    map:setZoomScale(0.5, false)
    map:setZoomScaleInDuration(0.8, 0)
    eq(math.floor(map:getZoomScale() * 10 + 0.5), 8, 'setZoomScaleInDuration')
    map:setContentOffsetInDuration(eng.Point(-10, -10), 0)
    map:removeObjectForId(3)
    eq(map:getObject(3), nil, 'removeObjectForId')
    map:removeAllObject()
    eq(map:getScene():getChildrenCount(), 0, 'removeAllObject')
  )"), "");
}

TEST_F(MapScriptTest, ObjectsFromFramesSpritesAndNodes) {
  // SetUp() serves this 8 x 8 image, and the frame below covers all of it.
  eng::Texture2D* texture = eng::TextureCache::shared()->addImage("world/0_0.png");
  ASSERT_NE(texture, nullptr);
  eng::SpriteFrameCache::shared()->addSpriteFrame(eng::SpriteFrame::createWithTexture(texture, eng::Rect(0, 0, 8, 8)),
                                                  "flag");
  // One function name takes frame names, sprites or plain nodes, so the binding has to choose by
  // the type of the arguments. Both replacements must end with three children: the second removes
  // the pictures of the first, or there would be six. Its last argument mixes a plain node with
  // two sprites.
  ASSERT_EQ(run(L, R"(
    local byName = CMapObject:createObject(1, 'flag', 'flag', '')
    check(byName ~= nil, 'from frame names')
    eq(CMapObject:createObject(1, 'nothing', '', ''), nil, 'an unknown frame')
    local s = eng.Sprite:createWithSpriteFrameName('flag')
    check(CMapObject:createObject(2, s, nil, nil) ~= nil, 'from sprites')
    local n = eng.Node:create()
    local byNode = CMapObject:createObject(3, n, nil, nil)
    check(byNode ~= nil, 'from nodes')
    byNode:ModifyStateNode('flag', 'flag', 'flag')
    eq(byNode:getChildrenCount(), 3, 'ModifyStateNode by names')
    byNode:ModifyStateNode(eng.Sprite:createWithSpriteFrameName('flag'), eng.Sprite:createWithSpriteFrameName('flag'),
                           eng.Node:create())
    eq(byNode:getChildrenCount(), 3, 'ModifyStateNode by sprites')
  )"), "");
  // This fixture's TearDown() leaves the frame cache alone, so the test empties it to keep 'flag'
  // out of later ones.
  eng::SpriteFrameCache::purgeSharedSpriteFrameCache();
}

}  // namespace
