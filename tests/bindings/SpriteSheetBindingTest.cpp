// The texture-cache, sheet, animation-set and sprite-factory additions as the scripts call them,
// from real Lua with a drawing context (textures need one) and resources served from memory.
#include <gtest/gtest.h>
#include <lua.hpp>
#include <string>
#include "PelSpriptModule/PelLuaEngine.h"
#include "PelSpriptModule/PelLuaStack.h"
#include "bindings/ToluaSupport.h"
#include "fixtures/LuaTestUtil.h"
#include "engine/Animation.h"
#include "engine/ScriptEngineInterface.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "fixtures/ImageFiles.h"
#include "fixtures/MemoryResources.h"
#include "fixtures/RenderFixture.h"

namespace {

// Textures need the drawing context, so the render fixture is set up first and torn down last. The
// caches are shared by the whole process and would hand one test's frames to the next if they were
// not purged.
class SheetBindings : public enginetest::RenderTest {
protected:
  void SetUp() override {
    RenderTest::SetUp();
    resources = zortest::MemoryResources::install();
    engine = PelLuaEngine::create();
    ASSERT_NE(engine, nullptr);
    // Native code reaches script handlers through this shared manager, which the animation group's
    // event needs.
    eng::ScriptEngineManager::shared()->setScriptEngine(engine);
  }
  void TearDown() override {
    eng::ScriptEngineManager::shared()->removeScriptEngine();
    // The purge goes from user to used, animations, then frames, then textures, while the drawing
    // context still exists.
    eng::AnimationCache::purgeSharedAnimationCache();
    eng::SpriteFrameCache::purgeSharedSpriteFrameCache();
    eng::TextureCache::purgeSharedTextureCache();
    zortest::MemoryResources::uninstall();
    RenderTest::TearDown();
  }
  // Runs the chunk; its error text, or "" when it ran.
  std::string run(const std::string& code) {
    lua_State* L = engine->getLuaStack()->getLuaState();
    // Loading and running both leave one error value on the stack, which is popped once its text
    // is copied. lua_tostring gives null for a value that is neither string nor number, hence the
    // "?".
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
      std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
      lua_pop(L, 1);
      return error;
    }
    return "";
  }
  zortest::MemoryResources* resources = nullptr;
  PelLuaEngine* engine = nullptr;
};

// Here the first mismatch stops the chunk, unlike the collecting helpers of the script suite, and
// level 2 puts the caller's line in the message. eq is local to its chunk, so each chunk that uses
// it needs this text in front.
const char kHelpers[] = R"(
local function eq(got, want, what)
  if got ~= want then error(string.format('%s: got %s, want %s', what, tostring(got), tostring(want)), 2) end
end
)";

TEST_F(SheetBindings, ScriptsLoadAndRemoveTexturesSheetsAndAnimationSets) {
  // One red pixel at x 0 and one green at x 1, cut into two frames by the sheet below. The image
  // is served under two spellings, because paths that differ in case are different files and
  // different cache keys.
  const std::string png = zortest::pngFromRgba(2, 1, {255, 0, 0, 255, 0, 255, 0, 255});
  resources->files["ui/Icons.png"] = png;
  resources->files["ui/icons.sp"] =
      R"(<Frames Name="red" Pos="{0,0}" Size="{1,1}" Rotate="false"/>
         <Frames Name="green" Pos="{1,0}" Size="{1,1}" Rotate="true"/>)";
  resources->files["ui/icons.png"] = png;
  // The set names its sheet, so loading the set loads the sheet too, and removing the set takes
  // the frames away again.
  resources->files["ui/walk.anik"] =
      R"(<spritesheets Value="ui/icons.sp"/>
         <Animations Name="walk" delayUnits="0.5" Loop="1"><spriteframe Value="red"/></Animations>)";
  // The steps build on each other. With true the key is lower-cased, so the first removal looks
  // for ui/icons.png and leaves ui/Icons.png stored; only the call without the flag removes it. A
  // nil key, and removing a sheet that already went with its set, must pass without an error.
  EXPECT_EQ(run(std::string(kHelpers) + R"(
    local cache = eng.TextureCache:shared()
    local t = cache:addImage('ui/Icons.png')
    eq(tolua.type(t), 'eng::Texture2D', 'the ordinary load')
    eq(t:getPixelsWide(), 2, 'its width')
    eq(cache:addImagePel('ui/Icons.png'), t, 'the script load finds the stored texture')
    eq(cache:addImage('ui/a.pvr'), nil, 'PVR files are refused')
    cache:removeTextureForKey('ui/Icons.png', true)
    eq(cache:textureForKey('ui/Icons.png'), t, 'the lower-cased key is another entry')
    cache:removeTextureForKey(nil)
    cache:removeTextureForKey('ui/Icons.png')
    eq(cache:textureForKey('ui/Icons.png'), nil, 'removed under its own spelling')
    cache:reloadAllTextures()

    local frames = eng.SpriteFrameCache:shared()
    local animations = eng.AnimationCache:shared()
    eq(animations:addAnimationsWithPel('ui/walk.anik'), true, 'addAnimationsWithPel')
    eq(animations:addAnimationsWithPel('ui/none.anik'), false, 'a missing set')
    eq(frames:addSpriteFramesWithPel('ui/icons.sp'), true, 'the sheet is already loaded')
    eq(frames:addSpriteFramesWithPel('ui/none.sp'), false, 'a missing sheet')
    eq(frames:spriteFrameByName('green'):isRotated(), true, 'a rotated frame')
    local s = eng.Sprite:createWithSpriteFrameName('red')
    eq(tolua.type(s), 'eng::Sprite', 'a sprite from a frame name')
    eq(eng.Sprite:createWithSpriteFrameName('red', true) ~= nil, true, 'the form with a flag')
    eq(eng.Sprite:createWithSpriteFrameName('nope'), nil, 'an unknown name')
    eq(eng.Sprite:createWithSpriteFrame(frames:spriteFrameByName('green')) ~= nil, true, 'from a frame')
    animations:removeAnimationsFromXml('ui/walk.anik')
    eq(frames:spriteFrameByName('red'), nil, 'the set took its sheet along')
    frames:removeSpriteFramesFromXml('ui/icons.sp')
  )"),
            "");
  EXPECT_EQ(eng::AnimationCache::shared()->count(), 0u);
  const std::string error = run("eng.SpriteFrameCache:shared():addSpriteFramesWithPel('a', true)");
  EXPECT_NE(error.find("addSpriteFramesWithPel"), std::string::npos) << error;  // no flag for the scripts
}

// An animation taken from a loaded set by name, and one a script makes itself, played through
// the animation group: the shown frame (and the drawn colour) changes as the frames run.
TEST_F(SheetBindings, ScriptsPlayAnimationsFromASetThroughAnAnimationGroup) {
  // Red starts at x 0 and green at x 1, so the x of the group's texture rectangle tells which
  // frame is shown.
  resources->files["ui/walk.png"] = zortest::pngFromRgba(2, 1, {255, 0, 0, 255, 0, 255, 0, 255});
  resources->files["ui/walk.sp"] =
      R"(<Frames Name="red" Pos="{0,0}" Size="{1,1}" Rotate="false"/>
         <Frames Name="green" Pos="{1,0}" Size="{1,1}" Rotate="false"/>)";
  // Two frames of 0.5 make one loop of 1 second. Loop="1" means endless here, not once: getLoops
  // gives 4294967295, the largest unsigned 32-bit value.
  resources->files["ui/walk.anik"] =
      R"(<spritesheets Value="ui/walk.sp"/>
         <Animations Name="walk" delayUnits="0.5" Loop="1"><spriteframe Value="red"/><spriteframe Value="green"/></Animations>)";
  lua_State* L = engine->getLuaStack()->getLuaState();
  // The chunk below adds the group to the fixture's scene, so the global must exist before it
  // runs.
  zor_pushobject(L, scene, "eng::Scene");
  lua_setglobal(L, "scene");
  // g and fellBack are globals because the later checks read them from other chunks. The endless
  // walk is number 0 and the single green frame of 0.25 seconds is number 1. Scaling by 16 turns a
  // one-pixel frame into a block large enough to sample at 32, 24.
  ASSERT_EQ(run(std::string(kHelpers) + R"(
    local animations = eng.AnimationCache:shared()
    eq(animations:addAnimationsWithPel('ui/walk.anik'), true, 'the set')
    local walk = animations:animationByName('walk')
    eq(tolua.type(walk), 'eng::Animation', 'taken by name')
    eq(walk:getTotalDelayUnits(), 2, 'its frames')
    eq(walk:getDelayPerUnit(), 0.5, 'its delay')
    eq(walk:getDuration(), 1, 'one loop')
    eq(walk:getLoops(), 4294967295, 'it loops')
    eq(animations:animationByName('run'), nil, 'an unknown name')

    local once = eng.Animation:create()
    once:addSpriteFrame(eng.SpriteFrameCache:shared():spriteFrameByName('green'))
    once:setDelayPerUnit(0.25)
    once:setRestoreOriginalFrame(true)
    eq(once:getTotalDelayUnits() .. ' ' .. once:getLoops() .. ' ' .. tostring(once:getRestoreOriginalFrame()),
       '1 1 true', 'a script-made animation')

    g = CZorAnimateGroup:create()
    g:setAnimation(0, walk)
    g:setAnimation(1, once)
    g:setPosition(32, 24)
    g:setScale(16)
    g:registerScriptEvent(AnimateGroupEvent_ChangeAnimate, function() fellBack = true end)
    scene:addChild(g)
    eq(g:startup(0), true, 'startup')
  )"),
            "");
  auto shown = [&] { return luatest::eval(L, "g:getTextureRect().origin.x"); };
  // The steps stay clear of the frame changes at 0.5 and 1.0. The checks fall at about 0.1, 0.6
  // and 1.1 seconds, or 0.1 later if the starting step counts, which gives red, green and red
  // again.
  render(0.1f);  // the group's first frame starts the animation
  enginetest::Frame frame = render(0.1f);
  EXPECT_EQ(shown(), "0");
  EXPECT_PIXEL_NEAR(frame, 32, 24, 255, 0, 0, 16);
  frame = render(0.5f);
  EXPECT_EQ(shown(), "1");
  EXPECT_PIXEL_NEAR(frame, 32, 24, 0, 255, 0, 16);
  frame = render(0.5f);
  EXPECT_EQ(shown(), "0");
  EXPECT_PIXEL_NEAR(frame, 32, 24, 255, 0, 0, 16);

  // The second animation lasts 0.25 seconds: after 0.1 its green frame is still up, and the
  // further 0.3 carries it past its end, where the change event sets fellBack.
  ASSERT_EQ(run(std::string(kHelpers) + "eq(g:playAnimate(1), true, 'the other animation')"), "");
  render(0.1f);
  EXPECT_EQ(shown(), "1");
  render(0.3f);
  EXPECT_EQ(luatest::eval(L, "fellBack"), "true");
  // The group and its Lua handler go while the engine and drawing context still exist. The globals
  // are cleared before the collection, since they would otherwise keep their values.
  ASSERT_EQ(run("g:removeFromParentAndCleanup(true) g = nil scene = nil collectgarbage()"), "");
}

}  // namespace
