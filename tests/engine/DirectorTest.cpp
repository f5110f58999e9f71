/*
 * Checks the order of work within a director's frame, the changes between scenes, the conversion
 * between screen and design coordinates and the purge of caches. Recorder and DrawProbe write a
 * line to a common journal whenever they are updated, ticked, drawn, entered, left or destroyed,
 * and the tests compare the whole journal. Tests clear it after the setup frames, so that only the
 * frames of interest remain. Scene changes are requests carried out by the next step, so an
 * expectation depends on where the steps stand.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "fixtures/EngineFixture.h"
#include "engine/GLView.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

using eng::GLView;
using eng::Point;
using eng::ResolutionPolicy;
using eng::Scene;
using eng::Size;

namespace {

std::vector<std::string>* g_journal = nullptr;

struct Recorder : eng::Object {
  std::string name;
  explicit Recorder(std::string n) : name(std::move(n)) {}
  void update(float) override { g_journal->push_back("scheduler " + name); }
  ~Recorder() override {
    // Unlike the other writers this one checks the pointer, since an object may be destroyed after
    // TearDown has cleared it.
    if (g_journal) g_journal->push_back("drain " + name);
  }
};

struct DrawProbe : eng::Node {
  std::string name;
  void draw() override { g_journal->push_back("visit " + name); }
  void onEnter() override {
    Node::onEnter();
    g_journal->push_back("enter " + name);
  }
  void onExit() override {
    Node::onExit();
    g_journal->push_back("exit " + name);
  }
  void tick(float) { g_journal->push_back("tick " + name); }
};

// A scene with one probe that is scheduled before it is on stage; its ticks begin only once the
// scene runs. The scene should go to the director before the release pool is next drained.
Scene* sceneWithProbe(const std::string& name) {
  Scene* s = Scene::create();
  DrawProbe* p = eng::autoreleased(new DrawProbe);
  p->name = name;
  s->addChild(p);
  p->schedule(eng::method(&DrawProbe::tick));
  return s;
}

class DirectorTest : public enginetest::EngineTest {
protected:
  struct Journal {
    std::vector<std::string> lines;
  } j;  // outlives the stage's teardown
  void SetUp() override {
    EngineTest::SetUp();
    g_journal = &j.lines;
  }
  void TearDown() override {
    // Tearing down the stage can make probes leave and write to the journal without a check, so
    // the pointer is cleared only afterwards.
    EngineTest::TearDown();
    g_journal = nullptr;
  }
};

TEST_F(DirectorTest, AFrameIsSchedulerThenVisitThenDrain) {
  director()->runWithScene(sceneWithProbe("scene"));
  // This frame brings the scene on stage; its enter and visit lines are cleared so that the next
  // frame is seen alone.
  step();
  j.lines.clear();
  // Its update leaves an object pending release, which the frame's last step destroys.
  struct Maker : Recorder {
    Maker() : Recorder("maker") {}
    void update(float dt) override {
      Recorder::update(dt);
      eng::autoreleased(new Recorder("pending"));
    }
  };
  Maker* m = new Maker;
  director()->getScheduler()->scheduleUpdateForTarget(m, 0, false);
  step();
  EXPECT_EQ(j.lines, (std::vector<std::string>{"scheduler maker", "tick scene", "visit scene", "drain pending"}));
  // The scheduler must let go of the object before the test gives up its own count.
  director()->getScheduler()->unscheduleUpdateForTarget(m);
  m->release();
}

TEST_F(DirectorTest, SceneChangesTakeEffectAtTheNextFrame) {
  director()->runWithScene(sceneWithProbe("first"));
  EXPECT_EQ(director()->getRunningScene(), nullptr);
  step();
  // There is no tick in this frame: the scheduler had its turn before the scene came on stage.
  EXPECT_EQ(j.lines, (std::vector<std::string>{"enter first", "visit first"}));

  j.lines.clear();
  director()->replaceScene(sceneWithProbe("second"));
  step();
  // The old scene still ticks in the frame of the switch, then leaves and is cleaned up.
  EXPECT_EQ(j.lines, (std::vector<std::string>{"tick first", "exit first", "enter second", "visit second"}));
  EXPECT_EQ(director()->getSceneCount(), 1u);
}

TEST_F(DirectorTest, APushedOverSceneKeepsItsSchedulesForItsReturn) {
  director()->runWithScene(sceneWithProbe("base"));
  step();
  director()->pushScene(sceneWithProbe("top"));
  step();
  j.lines.clear();
  // The scene underneath neither ticks nor draws, though it has not been cleaned up.
  step();
  EXPECT_EQ(j.lines, (std::vector<std::string>{"tick top", "visit top"}));
  director()->popScene();
  j.lines.clear();
  // In the first frame the top scene ticks once more before the switch; in the second the base
  // scene ticks again without having been scheduled anew.
  step(2);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"tick top", "exit top", "enter base", "visit base", "tick base",
                                               "visit base"}));
  director()->popScene();  // the last scene: the director ends at the next frame
  j.lines.clear();
  step();
  EXPECT_EQ(j.lines, (std::vector<std::string>{"exit base"}));
  EXPECT_EQ(director()->getRunningScene(), nullptr);
}

TEST_F(DirectorTest, PausedDirectorDrawsButDoesNotTick) {
  director()->runWithScene(sceneWithProbe("s"));
  step();
  // A pause stops only the ticking, while stopAnimation below makes the frame do nothing at all.
  director()->pause();
  j.lines.clear();
  step();
  EXPECT_EQ(j.lines, (std::vector<std::string>{"visit s"}));
  director()->resume();
  j.lines.clear();
  step();
  EXPECT_EQ(j.lines, (std::vector<std::string>{"tick s", "visit s"}));
  director()->stopAnimation();
  j.lines.clear();
  step();
  EXPECT_TRUE(j.lines.empty());
  // The director is shared with the tests that follow, so it must be running again.
  director()->startAnimation();
}

TEST_F(DirectorTest, VisibleAreaFollowsThePolicy) {
  struct Case {
    const char* name;
    ResolutionPolicy policy;
    Size design, visible;
    Point origin;
  };
  // A 1920 x 1080 frame, a 960 x 640 design.
  const Case cases[] = {
      {"exact fit", ResolutionPolicy::ExactFit, {960, 640}, {960, 640}, {0, 0}},
      {"no border crops the height", ResolutionPolicy::NoBorder, {960, 640}, {960, 540}, {0, 50}},
      {"show all", ResolutionPolicy::ShowAll, {960, 640}, {960, 640}, {0, 0}},
      {"fixed height widens", ResolutionPolicy::FixedHeight, {1137.7778f, 640}, {1137.7778f, 640}, {0, 0}},
      {"fixed width shortens", ResolutionPolicy::FixedWidth, {960, 540}, {960, 540}, {0, 0}},
  };
  // The frame is 1920 / 960 = 2 times as wide as the design and 1080 / 640 = 1.6875 times as high.
  // NoBorder takes the larger scale: 1080 / 2 = 540 of 640 units show, and the 100 cut off are
  // split evenly, hence the origin at 50. FixedHeight keeps 640 and widens to 1920 / 1.6875 =
  // 1137.78; FixedWidth keeps 960 and takes 540.
  GLView* view = GLView::shared();
  view->setFrameSize(1920, 1080);
  for (const Case& c : cases) {
    view->setDesignResolutionSize(960, 640, c.policy);
    EXPECT_NEAR(director()->getWinSize().width, c.design.width, 1e-3) << c.name;
    EXPECT_NEAR(director()->getWinSize().height, c.design.height, 1e-3) << c.name;
    EXPECT_NEAR(director()->getVisibleSize().width, c.visible.width, 1e-3) << c.name;
    EXPECT_NEAR(director()->getVisibleSize().height, c.visible.height, 1e-3) << c.name;
    EXPECT_EQ(director()->getVisibleOrigin(), c.origin) << c.name;
  }
}

TEST_F(DirectorTest, ScreenPointsBecomeDrawingPoints) {
  struct Case {
    const char* name;
    ResolutionPolicy policy;
    Point screen, gl;
  };
  // A 960 x 480 frame, a 480 x 320 design.
  const Case cases[] = {
      {"exact fit: top-left", ResolutionPolicy::ExactFit, {0, 0}, {0, 320}},
      {"exact fit: bottom-right", ResolutionPolicy::ExactFit, {960, 480}, {480, 0}},
      {"exact fit: middle", ResolutionPolicy::ExactFit, {480, 240}, {240, 160}},
      {"show all: borders left and right", ResolutionPolicy::ShowAll, {120, 480}, {0, 0}},
      {"show all: design centre", ResolutionPolicy::ShowAll, {480, 240}, {240, 160}},
  };
  // Screen y grows downwards and drawing y upwards. ExactFit scales x by 2 and y by 1.5; ShowAll
  // uses 1.5 for both, so the design is 720 wide on a 960 screen and starts after a border of 120.
  GLView* view = GLView::shared();
  view->setFrameSize(960, 480);
  for (const Case& c : cases) {
    view->setDesignResolutionSize(480, 320, c.policy);
    Point gl = director()->convertToGL(c.screen);
    EXPECT_NEAR(gl.x, c.gl.x, 1e-3) << c.name;
    EXPECT_NEAR(gl.y, c.gl.y, 1e-3) << c.name;
    // The way back must give the screen point again, borders and flipped y included.
    Point back = director()->convertToUI(gl);
    EXPECT_NEAR(back.x, c.screen.x, 1e-3) << c.name;
    EXPECT_NEAR(back.y, c.screen.y, 1e-3) << c.name;
  }
}

TEST_F(DirectorTest, SceneTakesTheDesignSize) {
  Scene* s = Scene::create();
  EXPECT_EQ(s->getContentSize(), Size(480, 320));
}

TEST_F(DirectorTest, PurgingCachedDataDropsWhatOnlyTheCachesHoldThenRunsEveryPurger) {
  std::vector<std::string> ran;
  // Purgers stay registered for the process: these record only while the test runs.
  static std::vector<std::string>* s_sink = nullptr;
  s_sink = &ran;
  director()->addCachePurger([] { if (s_sink) s_sink->push_back("textures"); });
  director()->addCachePurger([] {
    if (s_sink) s_sink->push_back("frames");
    // One added during the purge waits for the next.
    eng::Director::shared()->addCachePurger([] { if (s_sink) s_sink->push_back("late"); });
  });
  // A null purger must be ignored, not called during the purge.
  director()->addCachePurger(nullptr);
  // A frame and its texture that only the caches hold go; a texture still used stays.
  eng::Texture2D* unused = eng::autoreleased(new eng::Texture2D);
  eng::Texture2D* used = eng::autoreleased(new eng::Texture2D);
  // This count stands for a user outside the caches and is what keeps the texture through the
  // purge.
  used->retain();
  eng::TextureCache::shared()->addTexture(unused, "purge/unused.png");
  eng::TextureCache::shared()->addTexture(used, "purge/used.png");
  eng::SpriteFrameCache::shared()->addSpriteFrame(eng::SpriteFrame::createWithTexture(unused, eng::Rect(0, 0, 1, 1)),
                                                  "purge/frame");
  // Drops the counts left from creation, so that the caches alone hold the unused texture and its
  // frame when the purge looks.
  eng::ReleasePool::current().drain();
  director()->purgeCachedData();
  // They ran in the order they were added, and "late" is absent because it was added while the
  // purge was under way.
  EXPECT_EQ(ran, (std::vector<std::string>{"textures", "frames"}));
  EXPECT_EQ(eng::SpriteFrameCache::shared()->spriteFrameByName("purge/frame"), nullptr);
  EXPECT_EQ(eng::TextureCache::shared()->textureForKey("purge/unused.png"), nullptr);
  EXPECT_EQ(eng::TextureCache::shared()->textureForKey("purge/used.png"), used);
  eng::TextureCache::shared()->removeTexture(used);
  used->release();
  // The purgers stay registered, but from here on they find no sink and do nothing; the vector
  // they wrote to is about to go.
  s_sink = nullptr;
}

}  // namespace
