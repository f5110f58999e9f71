// The update screen: its status lines and light for the resource update's reports, and the game
// entry after a real update from the loopback server (the downloaded main script runs from the
// overlay).
#include <gtest/gtest.h>
#include <chrono>
#include <filesystem>
#include <thread>
#include "ResourcesManager/Bundle/BundlePack.h"
#include "ResourcesManager/Bundle/ResourcesManagerBundle.h"
#include "ResourcesManager/ResourcesManager.h"
#include "config/ClientSettings.h"
#include "engine/Animation.h"
#include "engine/LabelSystemFont.h"
#include "engine/ReleasePool.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "fixtures/EngineFixture.h"
#include "fixtures/ImageFiles.h"
#include "fixtures/RenderFixture.h"
#include "fixtures/TempDir.h"
#include "peers/HttpPeer.h"
#include "update/CGameUpdateScene.h"
#include "update/GameUpdate.h"

namespace fs = std::filesystem;

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// The bytes are the text alone, with no terminating zero, and the entries keep the order of the
// list.
std::vector<bundle::PackEntry> entriesOf(const Files& files) {
  std::vector<bundle::PackEntry> entries;
  for (const auto& f : files) entries.push_back({f.first, std::vector<uint8_t>(f.second.begin(), f.second.end())});
  return entries;
}

// No bundle, no overlay, the bundle back-end's scheme.
void clearBundle() {
  // With an error code these removals do not throw, so a folder or archive that cannot be removed
  // does not stop the set-up. The archive's parent folder is then created for installBundle to
  // write into.
  std::error_code ec;
  fs::remove_all(BundleUpdate::resourcesDirectory(), ec);
  fs::remove(ResourcesManagerBundle::archivePath(), ec);
  fs::create_directories(fs::path(ResourcesManagerBundle::archivePath()).parent_path());
  ResourcesManager::SetScheme(0);
}

// Replaces whatever archive is at the bundle path. ASSERT_TRUE needs a function returning void,
// and a failure here leaves this helper only, not the test that called it.
void installBundle(const Files& files, uint32_t version) {
  bundle::PackOptions options;
  options.indexVersion = version;
  std::string error;
  ASSERT_TRUE(bundle::packArchive(entriesOf(files), ResourcesManagerBundle::archivePath(), options, &error)) << error;
}

// The cases sit on both sides of each unit change. Whole units are cut, not rounded: 1048575 /
// 1024 is 1023.999, shown as 1023 KB/S. From 1048576 on there is one decimal, so 1572864 gives
// 1.5, and no larger unit follows: 2147483648 is still 2048.0 M/S.
TEST(UpdateScreen, SpeedText) {
  struct Case {
    double speed;
    const char* text;
  } cases[] = {
      {0, "0 B/S"},          {1023, "1023 B/S"},          {1024, "1 KB/S"},        {2048, "2 KB/S"},
      {1048575, "1023 KB/S"}, {1048576, "1.0 M/S"},        {1572864, "1.5 M/S"},    {2147483648.0, "2048.0 M/S"},
  };
  for (const Case& c : cases) EXPECT_STREQ(GetSpeedText(c.speed), c.text) << c.speed;
}

// The director's purge between tests drops the singleton's per-frame update, so the tests run
// that update themselves, as the frame would.
class UpdateScene : public enginetest::EngineTest {
protected:
  // Steps the director first and the updater second, both with the same 1/60 s.
  static void frame() {
    step(1, 1.0f / 60);
    GameUpdate::shared()->update(1.0f / 60);
  }
  // The base fixture is set up first; clearing the bundle then makes each test start without an
  // archive or overlay left by another.
  void SetUp() override {
    EngineTest::SetUp();
    clearBundle();
  }
  // The back-end installed by a test is dropped while the engine of the base fixture still stands.
  void TearDown() override {
    ResourcesManager::SetResourcesManager(nullptr);
    EngineTest::TearDown();
  }
};

TEST_F(UpdateScene, WithoutABundleThereIsNoScreen) { EXPECT_EQ(CGameUpdateScene::create(nullptr), nullptr); }

TEST_F(UpdateScene, StatusLinesAndLight) {
  installBundle({{"script/a.lua", "a"}}, 1);
  // The null argument means the screen has no owner, so the reports can be called by hand without
  // a game entry following.
  CGameUpdateScene* scene = CGameUpdateScene::create(nullptr);
  ASSERT_NE(scene, nullptr);
  const auto status = [scene] { return scene->getStatusLabel()->getString(); };
  EXPECT_EQ(status(), "校验文件");
  EXPECT_FALSE(scene->getStatusLabel()->isVisible());
  // The light travels from -253 to 273, a path of 526. At 50 % it has gone 263, which is the 10
  // expected after the progress case; OnFinish puts it at the far end.
  EXPECT_EQ(scene->getLight()->getPosition().x, -253);

  // The order of the cases matters, since those with an empty status check that the text of the
  // case before them is still shown. The largest 64-bit file id is there to show that ids print
  // unsigned; as a signed number it would read -1.
  struct Case {
    const char* name;
    std::function<void()> report;
    std::string status;  // "" leaves the one before
  } cases[] = {
      {"index check begins", [scene] { scene->OnCheckIndexBegin(); }, "开始检查游戏资源索引"},
      {"index 1", [scene] { scene->OnCheckIndexResult(1); }, "下载文件索引失败！网络错误！"},
      {"index 2", [scene] { scene->OnCheckIndexResult(2); }, "下载文件索引失败！创建IO错误！"},
      {"index 3", [scene] { scene->OnCheckIndexResult(3); }, "解析网络索引失败！文件格式错误！"},
      {"index 0 keeps", [scene] { scene->OnCheckIndexResult(0); }, ""},
      {"index 4 keeps", [scene] { scene->OnCheckIndexResult(4); }, ""},
      {"update begins", [scene] { scene->OnUpdateBegin(); }, "游戏更新中..."},
      {"file 1", [scene] { scene->OnUpdateResult(18446744073709551615ull, 1); },
       "下载文件[18446744073709551615]失败！网络错误！"},
      {"file 2", [scene] { scene->OnUpdateResult(42, 2); }, "下载文件[42]失败！创建IO错误！"},
      {"file 0 keeps", [scene] { scene->OnUpdateResult(42, 0); }, ""},
      {"file 4 keeps", [scene] { scene->OnUpdateResult(42, 4); }, ""},
      {"progress", [scene] { scene->onProgress(50, 2048); },
       "游戏资源更新中                 当前速度:2 KB/S 当前进度:50 %"},
  };
  // Carries the last text that was set. After "index 3", for example, results 0 and 4 must both
  // leave the parse failure on the label.
  std::string expected = status();
  for (const Case& c : cases) {
    c.report();
    if (!c.status.empty()) expected = c.status;
    EXPECT_EQ(status(), expected) << c.name;
  }
  EXPECT_EQ(scene->getLight()->getPosition().x, 10);
  scene->OnFinish();  // no owner: nothing to enter
  EXPECT_EQ(status(), "游戏资源更新完成，进入游戏中");
  EXPECT_EQ(scene->getLight()->getPosition().x, 273);
}

// Runs the whole path: a bundle of version 1 is installed, version 2 is served, and the main
// script leaves a marker on disk that tells which of the two copies ran.
TEST_F(UpdateScene, UpdatedMainScriptRunsFromTheOverlay) {
  zortest::TempDir serverRoot;
  zortest::HttpPeer peer(serverRoot.path());
  ASSERT_TRUE(peer.started());
  // The address has to be set before InitUpdateInfo, so that the updater works with the loopback
  // server.
  config::ClientSettings::set(config::kUpdateServerAddress, peer.baseAddress());
  GameUpdate::InitUpdateInfo();
  zortest::TempDir out;
  // Builds a Lua script that writes its own name into the marker file. The path goes between
  // single quotes in the Lua text.
  const auto script = [&out](const char* marker) {
    return std::string("local f = io.open('") + out.file("marker") + "', 'w') f:write('" + marker + "') f:close()";
  };
  installBundle({{"script/gamemain.lua", script("bundle")}, {"ui/logo.txt", "logo"}}, 1);
  bundle::PackOptions options;
  options.indexVersion = 2;
  std::string error;
  // Only gamemain.lua differs from the installed bundle; the logo is packed with the same bytes,
  // so it should need no download.
  ASSERT_TRUE(bundle::packUpdate(entriesOf({{"script/gamemain.lua", script("update")}, {"ui/logo.txt", "logo"}}),
                                 serverRoot.path(), options, &error))
      << error;

  GameUpdate* update = GameUpdate::shared();
  update->InitUpdateResource();
  // The screen exists only after InitUpdateResource, which needs the installed bundle to build it.
  CGameUpdateScene* scene = update->getUpdateScene();
  ASSERT_NE(scene, nullptr);
  update->StartUpdateResource();
  update->StartUpdateResource();  // a repeated start starts nothing twice
  // The download runs in real time, so the limit is on the clock and not on a number of frames. If
  // it passes, the loop ends and the marker comparison below reports the failure.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(out.file("marker")) && std::chrono::steady_clock::now() < deadline) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(zortest::readFile(out.file("marker")), "update");
  EXPECT_EQ(scene->getStatusLabel()->getString(), "游戏资源更新完成，进入游戏中");
  EXPECT_TRUE(scene->getStatusLabel()->isVisible());
  const std::vector<std::string> requests = peer.requests();
  // The index and one file: neither the unchanged logo nor the second start may add a request.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], "GET /RES.idx 200");
}

TEST_F(UpdateScene, AReplacedScreenLeavesNoPointerBehind) {
  installBundle({{"script/a.lua", "a"}}, 1);
  GameUpdate* update = GameUpdate::shared();
  update->InitUpdateResource();
  ASSERT_NE(update->getUpdateScene(), nullptr);
  // The old screen goes away only when the director has switched scenes and the pending releases
  // are done, hence the frames and the drain before the pointer is checked.
  director()->replaceScene(eng::Scene::create());
  step(2, 1.0f / 60);
  eng::ReleasePool::current().drain();
  EXPECT_EQ(update->getUpdateScene(), nullptr);
  update->StartUpdateResource();  // no screen: nothing starts
  // Entering the game must also be harmless without a screen; the frame gives any work left for
  // later its chance to run.
  update->enterGame();
  frame();
}

// The entry opens the archive anew. When that fails, the back-end opened earlier must stay
// installed and still serve ui/a.txt, and the main script, which would raise an error, must not be
// run.
TEST_F(UpdateScene, AnEntryWithoutAnOpenableBundleKeepsTheOldBackEndAndSaysSo) {
  installBundle({{"script/gamemain.lua", "error('must not run')"}, {"ui/a.txt", "kept"}}, 1);
  GameUpdate* update = GameUpdate::shared();
  update->InitUpdateResource();
  CGameUpdateScene* scene = update->getUpdateScene();
  ASSERT_NE(scene, nullptr);
  fs::remove(ResourcesManagerBundle::archivePath());  // the open back-end keeps its file
  update->enterGame();
  frame();
  EXPECT_EQ(scene->getStatusLabel()->getString(), "资源包打开失败");
  ResourceStream* kept = ResourcesManager::LoadFile("ui/a.txt");
  ASSERT_NE(kept, nullptr);
  // The length comes from getSize(), so the data need not end in a zero. The stream belongs to the
  // caller and is deleted below.
  EXPECT_EQ(std::string(static_cast<const char*>(kept->data()), kept->getSize()), "kept");
  delete kept;
}


// The screen's artwork from the bundle: the bar's frames from its sheet, the logo, and the light
// running the set's animation; leaving the stage unloads the sheet's frames and the set.
class UpdateArtwork : public enginetest::RenderTest {
protected:
  void SetUp() override {
    RenderTest::SetUp();
    clearBundle();
  }
  // The shared caches outlive a single test, so they are emptied here, before the base fixture is
  // torn down; otherwise the next test could find this one's frames and animations.
  void TearDown() override {
    ResourcesManager::SetResourcesManager(nullptr);
    eng::AnimationCache::purgeSharedAnimationCache();
    eng::SpriteFrameCache::purgeSharedSpriteFrameCache();
    eng::TextureCache::purgeSharedTextureCache();
    RenderTest::TearDown();
  }
};

TEST_F(UpdateArtwork, SheetLogoAndLightComeWithTheScreenAndGoWithIt) {
  // One red and one green pixel, used for both the sheet and the logo. The two 1x1 frames split
  // the sheet at x = 0 and x = 1, while the logo takes the full image, hence its width of 2.
  const std::string texels = zortest::pngFromRgba(2, 1, {255, 0, 0, 255, 0, 255, 0, 255});
  installBundle({{"spriteframe/update.sp",
                  "<Frames Name=\"Update/Progress_Line.png\" Pos=\"{0,0}\" Size=\"{1,1}\" Rotate=\"false\"/>"
                  "<Frames Name=\"Update/Progress_Bar.png\" Pos=\"{1,0}\" Size=\"{1,1}\" Rotate=\"false\"/>"},
                 {"spriteframe/update.png", texels},
                 {"texture/loadingresouce.png", texels},
                 {"animation/guianim/progresslight.anik",
                  "<Animations Name=\"ProgressLight\" delayUnits=\"0.1\">"
                  "<spriteframe Value=\"Update/Progress_Line.png\"/></Animations>"}},
                1);
  CGameUpdateScene* screen = CGameUpdateScene::create(nullptr);
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(screen->getLogo(), nullptr);
  EXPECT_EQ(screen->getLogo()->getParent(), screen);
  EXPECT_EQ(screen->getLogo()->getContentSize().width, 2);
  ASSERT_NE(screen->getProgressBar(), nullptr);
  EXPECT_EQ(screen->getLight()->getParent(), screen->getProgressBar());
  EXPECT_EQ(screen->getLight()->numberOfRunningActions(), 1u);
  EXPECT_NE(eng::AnimationCache::shared()->animationByName("ProgressLight"), nullptr);

  scene->addChild(screen);
  render();  // the stage runs from the first frame on
  ASSERT_TRUE(screen->isRunning());
  // Leaving the running stage is what triggers the unloading. The screen may be freed by this
  // call, so only the caches are looked at afterwards.
  screen->removeFromParent();
  EXPECT_EQ(eng::SpriteFrameCache::shared()->spriteFrameByName("Update/Progress_Line.png"), nullptr);
  EXPECT_EQ(eng::AnimationCache::shared()->animationByName("ProgressLight"), nullptr);
}

}  // namespace
