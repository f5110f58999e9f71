// Screens, scenes and message boxes as a game script drives them: real Lua through the
// generated bindings, descriptions and sheets served from memory, touches through the
// engine's dispatcher.
#include <string>
#include "GameSource/GameScheme/GameManager.h"
#include "GameSource/GameScheme/MessageBox.h"
#include "GameUI/ScriptUiFixture.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "fixtures/ImageFiles.h"
#include "pelFont/FontFixture.h"
#include "pelFont/PelFontAgent.h"

using luatest::eval;
using luatest::run;

namespace {

const char* const kBoxFrames[] = {"Title.png", "Box.png", "Close.png", "EnterButtonNormal.png",
                                  "EnterButtonDown.png"};

// A screen description: the header, the sheets it lists and its elements (JSON text).
std::string screenJson(const std::string& name, const std::string& sheets, const std::string& elements) {
  return R"({"ProjectInfo":{"Name":")" + name + R"(","Width":480,"Height":320},"UsedResource":{"SpriteFrame":[)" +
         sheets + R"(]},"Elements":[)" + elements + "]}";
}

std::string base(int w, int h) {
  return R"("BaseProperty":{"ContentSize":{"Width":)" + std::to_string(w) + R"(,"Height":)" + std::to_string(h) +
         R"(},"AnchorPoint":{"x":0,"y":0},"Visible":true})";
}

class ScriptScreensTest : public uitest::ScriptUiTest {
protected:
  zortest::MemoryResources* files = nullptr;

  void SetUp() override {
    ScriptUiTest::SetUp();
    files = fonttest::installFontResources();
    ASSERT_TRUE(PelFontAgent::shared()->InstallFont("msyh", "font/wqy.ttc"));
  }
  void TearDown() override {
    CGameManager::shread()->setReplaceSceneHandle(0);
    ScriptUiTest::TearDown();
    eng::SpriteFrameCache::purgeSharedSpriteFrameCache();
    eng::TextureCache::purgeSharedTextureCache();
    zortest::MemoryResources::uninstall();
  }
  static CMessageBox* box() {
    eng::Node* host = CGameManager::shread()->getCurrRunNode();
    return host ? dynamic_cast<CMessageBox*>(host->getChildByTag(CMessageBox::kHostTag)) : nullptr;
  }
  static eng::Point closeButton() {
    eng::MenuItem* item = static_cast<eng::MenuItem*>(box()->getMenu()->getChildren().at(0));
    return box()->getMenu()->convertToWorldSpace(item->rect().center());
  }
  // The script's screen run by the game manager, on the stage.
  void runScreen(const std::string& path) {
    ASSERT_EQ(run(L, "CGameManager:shread():runScheme('" + path + "')"), "");
    step(2);
  }
};

TEST_F(ScriptScreensTest, AnElementTheScriptRemovedIsNilInTheNextFrame) {
  files->files["ui/removed.json"] =
      screenJson("Removed", "", R"({"Name":"title","Type":"Node",)" + base(5, 5) + "}");
  ASSERT_EQ(run(L, R"(
    s = CGameScheme:createScheme('ui/removed.json')
    scene:addChild(s)
    s:getElement('title'):removeFromParentAndCleanup(true)
  )"), "");
  step();  // the release pool frees the node
  EXPECT_EQ(eval(L, "tostring(s:getElement('title'))"), "nil");
}

TEST_F(ScriptScreensTest, APelButtonWithoutPicturesIsClickedAnywhereInItsContentSize) {
  files->files["ui/button.json"] = screenJson(
      "Button", "", R"({"Name":"go","Type":"PelButton",)" + base(60, 20) + R"(,"PelButtonProperty":{"BackGround":""}})");
  ASSERT_EQ(run(L, R"(
    clicks = 0
    s = CGameScheme:createScheme('ui/button.json')
    scene:addChild(s)
    local b = s:getElement('go')
    b:RegisterControlHandle(ButtonEventChicked, function() clicks = clicks + 1 end)
    corner = b:convertToWorldSpace(eng.Point(58, 18))
  )"), "");
  step();
  const float x = std::stof(eval(L, "corner.x")), y = std::stof(eval(L, "corner.y"));
  tap(x, y);
  EXPECT_EQ(eval(L, "clicks"), "1");
}

// Two screens list the sheet of the message box; the switch between them purges the caches.
// The sheet stays, so a box shown afterwards draws its buttons and its close button answers.
// Once the sheet is gone, a box still closes on a tap.
TEST_F(ScriptScreensTest, ASheetBothScreensListSurvivesTheSwitchAndABoxStaysClosable) {
  std::string sheet;
  for (const char* name : kBoxFrames)
    sheet += std::string("<Frames Name=\"CommonUI/MessageBox/") + name + "\" Pos=\"{0,0}\" Size=\"{40,30}\" Rotate=\"false\"/>";
  files->files["ui/common.sp"] = sheet;
  files->files["ui/common.png"] = zortest::pngFromRgba(1, 1, {255, 255, 255, 255});
  files->files["ui/first.json"] = screenJson("First", R"("ui/common.sp")", "");
  files->files["ui/second.json"] = screenJson("Second", R"("ui/common.sp")", "");
  runScreen("ui/first.json");
  runScreen("ui/second.json");
  EXPECT_EQ(eval(L, "eng.SpriteFrameCache:shared():spriteFrameByName('CommonUI/MessageBox/Close.png') ~= nil"), "true");
  ASSERT_EQ(run(L, "answers = {} "
                   "CMessageBox:Create('hello', nil, function(ok) answers[#answers + 1] = tostring(ok) end)"),
            "");
  step();
  ASSERT_NE(box(), nullptr);
  tap(5, 5);  // beside the buttons: swallowed
  EXPECT_EQ(eval(L, "#answers"), "0");
  const eng::Point close = closeButton();
  tap(close.x, close.y);
  EXPECT_EQ(eval(L, "table.concat(answers, ',')"), "false");
  step(2);

  ASSERT_EQ(run(L, "eng.SpriteFrameCache:shared():removeSpriteFramesFromXml('ui/common.sp') "
                   "CMessageBox:Create('hello', 'OK', function(ok) answers[#answers + 1] = tostring(ok) end)"),
            "");
  step();
  tap(5, 5);
  EXPECT_EQ(eval(L, "table.concat(answers, ',')"), "false,false");
  step(2);
  EXPECT_EQ(box(), nullptr);
}

// A function handed to a box is released once the box is gone, and the replace-scene function
// once another replaces it: the script's functions become garbage.
TEST_F(ScriptScreensTest, HandlersOfGoneBoxesAndReplacedSceneFunctionsAreReleased) {
  for (const char* name : kBoxFrames)
    eng::SpriteFrameCache::shared()->addSpriteFrame(
        eng::SpriteFrame::createWithTexture(eng::autoreleased(new eng::Texture2D), eng::Rect(0, 0, 40, 30)),
        std::string("CommonUI/MessageBox/") + name);
  ASSERT_EQ(run(L, R"(
    alive = setmetatable({}, {__mode = 'k'})
    local function count() local n = 0 for _ in pairs(alive) do n = n + 1 end return n end
    function held() collectgarbage() collectgarbage() return count() end
    local manager = CGameManager:shread()
    for i = 1, 2 do
      local f = function() end
      alive[f] = 'scene ' .. i
      manager:setReplaceSceneHandle(f)
    end
    local onBox = function(ok) end
    alive[onBox] = 'box'
    CMessageBox:Create(scene, 'hello', nil, onBox)
    local noBox = function(ok) end
    alive[noBox] = 'no box'
    CMessageBox:Create(nil, 'hello', nil, noBox)
  )"), "");
  EXPECT_EQ(eval(L, "held()"), "2");  // the current scene function and the shown box's
  step();
  CMessageBox* shown = dynamic_cast<CMessageBox*>(scene->getChildByTag(CMessageBox::kHostTag));
  ASSERT_NE(shown, nullptr);
  eng::MenuItem* item = static_cast<eng::MenuItem*>(shown->getMenu()->getChildren().at(0));
  const eng::Point close = shown->getMenu()->convertToWorldSpace(item->rect().center());
  tap(close.x, close.y);
  step(2);
  EXPECT_EQ(eval(L, "held()"), "1");
  EXPECT_EQ(eval(L, "next(alive) and alive[next(alive)]"), "scene 2");
}

}  // namespace
