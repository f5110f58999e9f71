/*
 * Drives scene transitions through the director frame by frame and checks pixels, stage
 * notifications and which scene is running. SetUp puts a red scene on stage and prepares a green
 * one; each ColourScene writes what it hears into the fixture's journal through a global pointer
 * that is set only while a test runs. After handing a transition to the director, the tests render
 * a frame of zero seconds so that it takes the stage with no time used up, then advance it by
 * parts of its duration.
 */
#include <gtest/gtest.h>
#include <functional>
#include <limits>
#include <string>
#include <vector>
#include "fixtures/RenderFixture.h"
#include "engine/ActionInterval.h"
#include "engine/Layer.h"
#include "engine/TouchDispatcher.h"
#include "engine/Transition.h"

using namespace eng;
using Lines = std::vector<std::string>;

namespace {

// Null outside a test; note() then writes nothing.
Lines* g_journal = nullptr;

// A scene filled with one colour that notes its stage notifications.
struct ColourScene : Scene {
  std::string name;
  void note(const char* what) {
    if (g_journal) g_journal->push_back(name + " " + what);
  }
  // The base call comes first in all four overrides, so a line is journaled only once Scene has
  // handled the change.
  void onEnter() override { Scene::onEnter(); note("enter"); }
  void onEnterTransitionDidFinish() override { Scene::onEnterTransitionDidFinish(); note("entered"); }
  void onExitTransitionDidStart() override { Scene::onExitTransitionDidStart(); note("leaving"); }
  void onExit() override { Scene::onExit(); note("exit"); }
  // The result is autoreleased: a test that looks at the scene after the director has let it go
  // must retain it first.
  static ColourScene* make(const char* name, Color4B colour) {
    ColourScene* s = new ColourScene;
    s->init();
    s->name = name;
    s->addChild(LayerColor::create(colour));
    return autoreleased(s);
  }
};

const Color4B kOld(255, 0, 0, 255), kNew(0, 255, 0, 255);

class TransitionTest : public enginetest::RenderTest {
protected:
  Lines journal;
  ColourScene* oldScene = nullptr;
  ColourScene* newScene = nullptr;
  void SetUp() override {
    RenderTest::SetUp();
    g_journal = &journal;
    oldScene = ColourScene::make("old", kOld);
    oldScene->retain();  // the tests look at both scenes after the director let them go
    director()->replaceScene(oldScene);
    render();
    // Going on stage makes the old scene write its own lines; they are dropped so that the tests
    // can compare the whole journal.
    journal.clear();
    newScene = ColourScene::make("new", kNew);
    newScene->retain();
  }
  void TearDown() override {
    // The base goes first, while the journal and both retained scenes still exist, so a scene that
    // leaves the stage here can still write its note.
    RenderTest::TearDown();
    g_journal = nullptr;
    oldScene->release();
    newScene->release();
  }
};

struct Kind {
  const char* name;
  std::function<TransitionScene*(float, Scene*)> make;
  // Probes half-way: one pixel already showing the new scene, one still the old.
  int newX, newY, oldX, oldY;
};

// The two probes lie at opposite ends of a sweep, and the reverse direction swaps them: rows up
// expects (30, 1) new and (30, 46) old, rows down the other way round.
const Kind kKinds[] = {
    {"tiles toward the top right",
     [](float d, Scene* s) { return TransitionFadeTiles::create(d, s, TransitionFadeTiles::Sweep::TowardTopRight); },
     2, 2, 61, 45},
    {"tiles toward the bottom left",
     [](float d, Scene* s) { return TransitionFadeTiles::create(d, s, TransitionFadeTiles::Sweep::TowardBottomLeft); },
     61, 45, 2, 2},
    {"rows up", [](float d, Scene* s) { return TransitionFadeRows::create(d, s, TransitionFadeRows::Sweep::Up); },
     30, 1, 30, 46},
    {"rows down", [](float d, Scene* s) { return TransitionFadeRows::create(d, s, TransitionFadeRows::Sweep::Down); },
     30, 46, 30, 1},
    {"page turn forward", [](float d, Scene* s) { return TransitionPageTurn::create(d, s, false); }, 60, 20, 8, 20},
    {"page turn backward", [](float d, Scene* s) { return TransitionPageTurn::create(d, s, true); }, 8, 20, 60, 20},
};

TEST_F(TransitionTest, HalfWayShowsBothScenesAndTheEndShowsTheNewOne) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    // The previous round left a green scene on stage, so each kind starts again from a red one.
    ColourScene* from = ColourScene::make("old", kOld);
    director()->replaceScene(from);
    render();
    ColourScene* to = ColourScene::make("new", kNew);
    director()->replaceScene(k.make(1, to));
    render(0);  // the transition takes the stage
    enginetest::Frame mid = render(0.5f);
    EXPECT_PIXEL(mid, k.newX, k.newY, 0, 255, 0);
    EXPECT_PIXEL(mid, k.oldX, k.oldY, 255, 0, 0);
    enginetest::Frame end = render(0.5f);
    EXPECT_EQ(director()->getRunningScene(), to);
    EXPECT_EQ(end.countDiffering(0, 0, end.width(), end.height(), enginetest::Rgba{0, 255, 0, 255}), 0);
  }
}

TEST_F(TransitionTest, TheScenesHearTheStageNotificationsInOrder) {
  TouchDispatcher* touches = director()->getTouchDispatcher();
  director()->replaceScene(TransitionFadeRows::create(1, newScene, TransitionFadeRows::Sweep::Up));
  render(0);
  // During the transition both scenes are on stage and touches are off; the old scene knows it is
  // leaving but exits only at the end.
  EXPECT_EQ(journal, (Lines{"old leaving", "new enter"}));
  EXPECT_FALSE(touches->isDispatchEvents());
  EXPECT_TRUE(oldScene->isRunning());
  render(0.5f);
  render(0.5f);
  EXPECT_EQ(journal, (Lines{"old leaving", "new enter", "old exit", "new entered"}));
  EXPECT_TRUE(touches->isDispatchEvents());
  EXPECT_FALSE(oldScene->isRunning());
  EXPECT_TRUE(newScene->isRunning());
  EXPECT_EQ(director()->getSceneCount(), 1u);
  // One more frame after the end must not repeat a notification.
  render();
  EXPECT_EQ(journal.size(), 4u);
}

TEST_F(TransitionTest, AZeroOrNaNDurationEndsAtTheNextFrame) {
  for (float d : {0.0f, std::numeric_limits<float>::quiet_NaN()}) {
    Scene* to = ColourScene::make("new", kNew);
    director()->replaceScene(TransitionPageTurn::create(d, to, false));
    // Both frames last zero seconds, so the transition has to end without any time having passed.
    render(0);
    render(0);
    EXPECT_EQ(director()->getRunningScene(), to) << d;
  }
}

TEST_F(TransitionTest, AScenePushedOverKeepsItsActionsAndAPurgeEndsBothScenes) {
  Node* ticking = Node::create();
  oldScene->addChild(ticking);
  // Ten seconds outlasts the half second rendered before the count is checked, so the action
  // cannot have finished by itself.
  ticking->runAction(MoveBy::create(10, Point(10, 0)));
  director()->pushScene(TransitionFadeTiles::create(0.5f, newScene, TransitionFadeTiles::Sweep::TowardTopRight));
  render(0);
  render(0.5f);
  render(0);
  EXPECT_EQ(director()->getRunningScene(), newScene);
  EXPECT_EQ(ticking->numberOfRunningActions(), 1u);  // paused off stage, not cleaned up
  // A push leaves the old scene on the stack beneath the new one, where a replace would leave a
  // single scene.
  EXPECT_EQ(director()->getSceneCount(), 2u);
  EXPECT_EQ(TransitionFadeRows::create(1, newScene, TransitionFadeRows::Sweep::Down), nullptr);  // onto itself
  // A transition cut short by the director's end takes both scenes off the stage.
  ColourScene* third = ColourScene::make("third", kOld);
  Retained keepThird(third);
  director()->replaceScene(TransitionFadeRows::create(1, third, TransitionFadeRows::Sweep::Down));
  render(0);
  // A quarter of the one-second duration: the purge below strikes while both scenes are on stage.
  render(0.25f);
  EXPECT_TRUE(third->isRunning());
  director()->purge();
  EXPECT_FALSE(third->isRunning());
  EXPECT_FALSE(newScene->isRunning());
  // Touches go off when a transition starts, so one that is cut short must turn them on again too.
  EXPECT_TRUE(director()->getTouchDispatcher()->isDispatchEvents());
}

}  // namespace
