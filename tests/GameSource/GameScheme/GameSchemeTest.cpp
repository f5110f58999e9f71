// Screens without descriptions: the counted resources across screens (load once, unload with
// the last holder, one release per acquisition also on re-entry and for a screen that never
// showed), the element map, and the enter, close and back-key handlers with the handler ids
// they give back.
#include <string>
#include <vector>
#include "GameSource/GameScheme/GameScheme.h"
#include "GameUI/UiFixture.h"
#include "engine/Animation.h"
#include "engine/KeypadDispatcher.h"
#include "engine/SpriteFrameCache.h"
#include "fixtures/ImageFiles.h"
#include "fixtures/MemoryResources.h"
#include "engine/Director.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace {

using uitest::Lines;

Lines g_cache;  // what the loads and unloads asked of the caches

void recordCache(ResourceItemType type, const std::string& path, bool load) {
  // The number is the resource kind: 0 texture, 1 sprite sheet, 2 animation set. Tests that check
  // real caches remove the hook first.
  g_cache.push_back(std::string(load ? "load " : "unload ") + std::to_string(type) + " " + path);
}

class GameSchemeTest : public uitest::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    g_cache.clear();
    GameSchemeHelper::setCacheHook(&recordCache);
  }
  void TearDown() override {
    GameSchemeHelper::setCacheHook(nullptr);
    UiTest::TearDown();
  }
  // A retained screen holding the listed resources.
  CGameScheme* screen(const char* name, const std::vector<ResourceItem>& resources) {
    // The screen is autoreleased and nothing here retains it. A test that drains the pool or steps
    // must first put it on the scene or retain it, or it is destroyed and gives its resources
    // back.
    CGameScheme* s = CGameScheme::createSchemeWhitNode(eng::Node::create(), name);
    // Each call takes a count at once, before the screen is on the stage. The first entry then
    // adds no second one.
    for (const ResourceItem& r : resources) s->LoadResource(r.name.c_str(), r.type);
    return s;
  }
  static unsigned count(const char* path, ResourceItemType type) {
    // Counts are kept per path and kind together, so both are needed to ask for one.
    return GameSchemeHelper::shread()->loadCount(path, type);
  }
};

TEST_F(GameSchemeTest, SharedSheetIsLoadedOnceAndUnloadedWithTheLastScreenInEitherOrder) {
  // Both orders are run because the unload must depend on the count alone, not on which screen
  // caused the load.
  for (bool firstLeavesFirst : {true, false}) {
    SCOPED_TRACE(firstLeavesFirst ? "A leaves first" : "B leaves first");
    g_cache.clear();
    CGameScheme* a = screen("A", {{"ui/common.plist", ResourceItem_SpriteFrame}});
    CGameScheme* b = screen("B", {{"ui/common.plist", ResourceItem_SpriteFrame}});
    scene->addChild(a);
    scene->addChild(b);
    // Still 2 after both have entered: the counts come from LoadResource, and entering for the
    // first time adds nothing.
    EXPECT_EQ(count("ui/common.plist", ResourceItem_SpriteFrame), 2u);
    (firstLeavesFirst ? a : b)->removeFromParent();
    // The first exit takes the count from 2 to 1, so no unload is asked for yet.
    EXPECT_EQ(g_cache, Lines({"load 1 ui/common.plist"}));
    (firstLeavesFirst ? b : a)->removeFromParent();
    EXPECT_EQ(g_cache, Lines({"load 1 ui/common.plist", "unload 1 ui/common.plist"}));
    EXPECT_EQ(count("ui/common.plist", ResourceItem_SpriteFrame), 0u);
  }
}

TEST_F(GameSchemeTest, ReEnteringReleasesOncePerAcquisition) {
  CGameScheme* a = screen("A", {{"ui/a.plist", ResourceItem_SpriteFrame}});
  CGameScheme* b = screen("B", {{"ui/a.plist", ResourceItem_SpriteFrame}});
  // A leaves the stage and comes back several times, so the test holds a reference of its own.
  a->retain();
  scene->addChild(b);
  // The count starts at 2. In round one A enters on the count it already has and leaves with 1; in
  // round two entering takes it back to 2 and leaving gives 1 again.
  for (int round = 0; round < 2; ++round) {
    scene->addChild(a);
    a->removeFromParent();
  }
  // B still holds the sheet: A's two exits gave back A's loads only.
  EXPECT_EQ(count("ui/a.plist", ResourceItem_SpriteFrame), 1u);
  EXPECT_EQ(g_cache, Lines({"load 1 ui/a.plist"}));
  scene->addChild(a);  // back on the stage, A takes the sheet again
  EXPECT_EQ(count("ui/a.plist", ResourceItem_SpriteFrame), 2u);
  a->removeFromParent();
  b->removeFromParent();
  a->release();
  // Destroying A after its last exit gives nothing back a second time; a single unload is
  // recorded, caused by B leaving.
  EXPECT_EQ(g_cache, Lines({"load 1 ui/a.plist", "unload 1 ui/a.plist"}));
}

TEST_F(GameSchemeTest, AScreenThatNeverShowedGivesItsResourcesBackWhenDestroyed) {
  screen("A", {{"ui/a.plist", ResourceItem_SpriteFrame}, {"ui/a.anim", ResourceItem_Animation}});
  EXPECT_EQ(count("ui/a.plist", ResourceItem_SpriteFrame), 1u);
  // Only the pool holds the screen, so draining it runs the destructor, which has to give back the
  // counts because no exit ever did.
  eng::ReleasePool::current().drain();
  EXPECT_EQ(count("ui/a.plist", ResourceItem_SpriteFrame), 0u);
  EXPECT_EQ(g_cache, Lines({"load 1 ui/a.plist", "load 2 ui/a.anim", "unload 1 ui/a.plist", "unload 2 ui/a.anim"}));
}

TEST_F(GameSchemeTest, SamePathAsTextureAndSheetAreTwoItems) {
  CGameScheme* a = screen("A", {{"ui/a.png", ResourceItem_Texture}, {"ui/a.png", ResourceItem_SpriteFrame}});
  scene->addChild(a);
  EXPECT_EQ(count("ui/a.png", ResourceItem_Texture), 1u);
  EXPECT_EQ(count("ui/a.png", ResourceItem_SpriteFrame), 1u);
  // Taken away behind the screen's back: the texture's count goes from 1 to 0 and unloads it,
  // while the screen still lists it.
  GameSchemeHelper::shread()->RemoveResource("ui/a.png", ResourceItem_Texture);
  GameSchemeHelper::shread()->RemoveResource("ui/unknown.png", ResourceItem_Texture);  // ignored
  EXPECT_EQ(count("ui/a.png", ResourceItem_SpriteFrame), 1u);
  a->removeFromParent();  // the texture's item is gone already; the sheet goes now
  // The texture shows one unload only, so the screen's own release of an item that is already gone
  // is harmless to the count.
  EXPECT_EQ(g_cache, Lines({"load 0 ui/a.png", "load 1 ui/a.png", "unload 0 ui/a.png", "unload 1 ui/a.png"}));
}

TEST_F(GameSchemeTest, TextureStaysInTheCacheAfterItsLastScreenLeft) {
  GameSchemeHelper::setCacheHook(nullptr);  // the real caches
  // Put in under its path beforehand, so the load finds it and no image file is needed.
  eng::TextureCache::shared()->addTexture(eng::autoreleased(new eng::Texture2D), "ui/bg.png");
  CGameScheme* a = screen("A", {{"ui/bg.png", ResourceItem_Texture}});
  scene->addChild(a);
  a->removeFromParent();
  EXPECT_EQ(count("ui/bg.png", ResourceItem_Texture), 0u);
  // Count zero does not evict a texture, unlike sheets and animation sets, which the next test
  // sees disappear.
  EXPECT_NE(eng::TextureCache::shared()->textureForKey("ui/bg.png"), nullptr);
  eng::TextureCache::purgeSharedTextureCache();
}

TEST_F(GameSchemeTest, SheetsAndAnimationSetsComeAndGoWithTheirScreen) {
  GameSchemeHelper::setCacheHook(nullptr);  // the real caches
  zortest::MemoryResources* files = zortest::MemoryResources::install();
  files->files["ui/common.sp"] = "<Frames Name=\"icon\" Pos=\"{0,0}\" Size=\"{1,1}\" Rotate=\"false\"/>";
  files->files["ui/walk.anik"] = "<Animations Name=\"walk\"><spriteframe Value=\"icon\"/></Animations>";
  // The sheet's picture has the sheet's path with .png; being cached already, it needs no file.
  eng::TextureCache::shared()->addTexture(eng::autoreleased(new eng::Texture2D), "ui/common.png");
  // The order matters: "walk" refers to the frame "icon", so the sheet has to be loaded before the
  // animation set.
  CGameScheme* a = screen("A", {{"ui/common.sp", ResourceItem_SpriteFrame}, {"ui/walk.anik", ResourceItem_Animation}});
  EXPECT_NE(eng::SpriteFrameCache::shared()->spriteFrameByName("icon"), nullptr);
  EXPECT_NE(eng::AnimationCache::shared()->animationByName("walk"), nullptr);
  scene->addChild(a);
  a->removeFromParent();
  EXPECT_EQ(eng::SpriteFrameCache::shared()->spriteFrameByName("icon"), nullptr);
  EXPECT_EQ(eng::AnimationCache::shared()->animationByName("walk"), nullptr);
  // The shared caches and the installed files outlive the test, so all are cleared for the next
  // one.
  eng::AnimationCache::purgeSharedAnimationCache();
  eng::SpriteFrameCache::purgeSharedSpriteFrameCache();
  eng::TextureCache::purgeSharedTextureCache();
  zortest::MemoryResources::uninstall();
}

TEST_F(GameSchemeTest, WrapsANodeAsLargeAsTheScreen) {
  EXPECT_EQ(CGameScheme::createSchemeWhitNode(nullptr, "none"), nullptr);
  EXPECT_EQ(CGameScheme::createSchemeWhitNode(nullptr, "none", 5, 6), nullptr);
  // When no screen is made the ids 5 and 6 are not given back; they remain the caller's.
  EXPECT_TRUE(script->removedHandlers.empty());
  eng::Node* inner = eng::Node::create();
  CGameScheme* s = CGameScheme::createSchemeWhitNode(inner, "wrap", 5, 6);
  EXPECT_STREQ(s->getName(), "wrap");
  EXPECT_EQ(s->getOwner(), s);
  EXPECT_EQ(inner->getParent(), s);
  // The wrapped node has no size of its own; the screen takes the window's.
  EXPECT_EQ(s->getContentSize(), eng::Size(480, 320));
  EXPECT_TRUE(s->isKeypadEnabled());
  EXPECT_EQ(s->getEnterHandle(), 5);
  EXPECT_EQ(s->getCloseHandle(), 6);
}

TEST_F(GameSchemeTest, ElementsByNameFirstWins) {
  CGameScheme* s = screen("A", {});
  eng::Node* first = eng::Node::create();
  // A null element still takes its name, so the real node added next is ignored. The loader relies
  // on this for elements that fail.
  s->addElement("blocked", nullptr);
  s->addElement("blocked", first);
  s->addElement("btn", first);
  s->addElement("btn", eng::Node::create());
  EXPECT_EQ(s->getElement("btn"), first);
  EXPECT_EQ(s->getElement("blocked"), nullptr);
  EXPECT_EQ(s->getElement("Btn"), nullptr);  // exact names
  EXPECT_EQ(s->getElement(nullptr), nullptr);
}

TEST_F(GameSchemeTest, AnElementThatWasDestroyedIsAbsent) {
  CGameScheme* s = screen("A", {});
  scene->addChild(s);
  eng::Node* title = eng::Node::create();
  eng::Node* kept = eng::Node::create();
  s->addChild(title);
  s->addChild(kept);
  s->addElement("title", title);
  s->addElement("kept", kept);
  // Lets the pool drop the references from create(), leaving the parent as the only holder of both
  // nodes.
  step();
  title->removeFromParentAndCleanup(true);  // its last reference
  step();
  // The map does not keep an element alive, and it answers null for a destroyed one instead of a
  // stale pointer.
  EXPECT_EQ(s->getElement("title"), nullptr);
  EXPECT_EQ(s->getElement("kept"), kept);
  s->addElement("title", eng::Node::create());  // the name stays taken
  EXPECT_EQ(s->getElement("title"), nullptr);
}

// The director's purge on a screen change keeps a sheet any screen lists, and drops (and
// forgets) one no screen lists, so that its next load reads it again.
TEST_F(GameSchemeTest, APurgeKeepsTheSheetsScreensHold) {
  GameSchemeHelper::setCacheHook(nullptr);  // the real caches
  zortest::MemoryResources* files = zortest::MemoryResources::install();
  files->files["ui/common.sp"] = "<Frames Name=\"icon\" Pos=\"{0,0}\" Size=\"{1,1}\" Rotate=\"false\"/>";
  files->files["ui/loose.sp"] = "<Frames Name=\"loose\" Pos=\"{0,0}\" Size=\"{1,1}\" Rotate=\"false\"/>";
  files->files["ui/common.png"] = files->files["ui/loose.png"] = zortest::pngFromRgba(1, 1, {1, 2, 3, 4});
  eng::SpriteFrameCache* frames = eng::SpriteFrameCache::shared();
  // Loaded straight through the cache, so no screen counts it and the purge may drop it.
  ASSERT_TRUE(frames->addSpriteFramesWithPel("ui/loose.sp"));
  CGameScheme* a = screen("A", {{"ui/common.sp", ResourceItem_SpriteFrame}});
  scene->addChild(a);
  CGameScheme* b = screen("B", {{"ui/common.sp", ResourceItem_SpriteFrame}});
  // B is not on the stage yet, and the step below would destroy it together with its count.
  b->retain();
  step();  // nothing pending release holds a frame
  director()->purgeCachedData();
  EXPECT_NE(frames->spriteFrameByName("icon"), nullptr);
  EXPECT_EQ(frames->spriteFrameByName("loose"), nullptr);
  // Succeeds only if the purge also forgot that the sheet was loaded; the frame check after it
  // proves that the file was really read again.
  EXPECT_TRUE(frames->addSpriteFramesWithPel("ui/loose.sp"));
  EXPECT_NE(frames->spriteFrameByName("loose"), nullptr);

  // The count goes from 2 to 1. B has not been shown so far, yet its listing alone must protect
  // the sheet.
  a->removeFromParent();  // B still lists it
  scene->addChild(b);
  director()->purgeCachedData();
  EXPECT_NE(frames->spriteFrameByName("icon"), nullptr);
  b->removeFromParent();
  b->release();
  // B was the last holder, so its exit unloads the sheet without any purge.
  EXPECT_EQ(frames->spriteFrameByName("icon"), nullptr);
  eng::SpriteFrameCache::purgeSharedSpriteFrameCache();
  eng::TextureCache::purgeSharedTextureCache();
  zortest::MemoryResources::uninstall();
}

TEST_F(GameSchemeTest, EnterAndCloseHandlersRunOnTheStageAndAreGivenBack) {
  CGameScheme* s = screen("A", {});
  s->setEnterHandle(11);
  // Zero does not clear a handler; the old id stays in use.
  s->setEnterHandle(0);   // kept
  s->setEnterHandle(11);  // the same: kept, not given back
  s->setCloseHandle(20);
  s->setCloseHandle(21);  // replaces, 20 given back
  EXPECT_EQ(s->getEnterHandle(), 11);
  EXPECT_EQ(script->removedHandlers, std::vector<int>({20}));
  s->retain();
  scene->addChild(s);
  s->removeFromParent();
  // Entering runs 11 and leaving runs 21, once each and without arguments.
  EXPECT_EQ(calls(), Lines({"11()", "21()"}));
  s->release();
  // The pool still owns the reference from creation, so release() alone does not destroy the
  // screen, and the handler ids are given back only on destruction.
  eng::ReleasePool::current().drain();
  EXPECT_EQ(script->removedHandlers, std::vector<int>({20, 11, 21}));
}

TEST_F(GameSchemeTest, BackKeyRunsTheRegisteredMethodOnly) {
  CGameScheme* s = screen("A", {});
  scene->addChild(s);
  director()->getKeypadDispatcher()->dispatchKeypadMSG(eng::KeypadKey::Back);
  EXPECT_TRUE(calls().empty());  // no method: logged and ignored
  s->RegisterScriptMethod("OnKeyBackClicked", 30);
  // Registering the same name again replaces the id, and 30 is given back.
  s->RegisterScriptMethod("OnKeyBackClicked", 31);
  EXPECT_EQ(s->getScriptMethod("OnKeyBackClicked"), 31);
  // Zero means that no method is registered under the name.
  EXPECT_EQ(s->getScriptMethod("Other"), 0);
  director()->getKeypadDispatcher()->dispatchKeypadMSG(eng::KeypadKey::Back);
  EXPECT_EQ(calls(), Lines({"31()"}));
  s->removeFromParent();
  eng::ReleasePool::current().drain();
  // 30 went back when it was replaced, 31 when the screen was destroyed; each id is returned
  // exactly once.
  EXPECT_EQ(script->removedHandlers, std::vector<int>({30, 31}));
}

}  // namespace
