// The game manager's scene road: screens run as game scenes, started or replaced whatever is
// on the stage (also a scene still pending this frame), the current scene forgotten when
// someone else ends it, screens that cannot be shown, the transitions and what runs when a
// game scene enters; and the transitions by read-back.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "GameSource/GameScheme/GameManager.h"
#include "GameSource/GameScheme/GameScene.h"
#include "GameSource/GameScheme/GameScheme.h"
#include "GameUI/UiFixture.h"
#include "GameUI/ZorDragControl.h"
#include "engine/Layer.h"
#include "engine/MessageBox.h"
#include "engine/Transition.h"
#include "engine/WeakRef.h"
#include "fixtures/RenderFixture.h"
#include "fixtures/RecordingScriptEngine.h"

namespace {

using Lines = std::vector<std::string>;

// Grows for the whole process and is not reset between cases, so a case reads it first and
// compares against that value plus one.
int g_purges = 0;

// A screen of one full-screen colour layer, with optional enter and close handlers.
CGameScheme* screen(const char* name, eng::Color4B colour = eng::Color4B(255, 0, 0, 255), int enter = 0,
                    int close = 0) {
  return CGameScheme::createSchemeWhitNode(eng::LayerColor::create(colour), name, enter, close);
}

// Drives the shared manager and director through screen changes and checks the manager's idea of
// the current scene against the director's. Both are singletons, so whatever one case leaves in
// them is there for the next.
class SceneRoad : public enginetest::EngineTest {
protected:
  zortest::RecordingScriptEngine* script = nullptr;
  CGameManager* manager = nullptr;

  void SetUp() override {
    EngineTest::SetUp();
    // The initialiser of a local static runs once per process, while SetUp runs for each case.
    // Adding the purger on every SetUp would make one purge count several times and break the
    // "before + 1" checks.
    static bool counting = [] {
      director()->addCachePurger([] { ++g_purges; });
      return true;
    }();
    (void)counting;
    script = zortest::RecordingScriptEngine::install();
    manager = CGameManager::shread();
    // Handles survive in the shared manager. Starting from 0 matters to the cases that compare the
    // whole list of removed or called handlers, where a leftover 5 would show up as an extra
    // entry.
    manager->setReplaceSceneHandle(0);
    eng::clearMessageBoxes();
  }
  void TearDown() override {
    manager->setReplaceSceneHandle(0);
    EngineTest::TearDown();
  }
  // A scene not made by the manager (the update screen, say).
  static eng::Scene* foreign() { return eng::Scene::create(); }
  // Gives the handler numbers in call order, as text. It reads everything recorded since
  // script->calls was last cleared, so a case that wants only the newest calls clears that list
  // first.
  Lines handlers() const {
    Lines out;
    for (const auto& c : script->calls) out.push_back(std::to_string(c.handler));
    return out;
  }
};

// Two roads times three stages makes six rounds, and each must end the same way: one scene on the
// director, holding the screen, with no message box shown.
TEST_F(SceneRoad, StartOrReplaceWhateverIsOnTheStage) {
  struct Case {
    const char* name;
    std::function<void()> stage;
  };
  const Case stages[] = {
      {"nothing on the stage", [] {}},
      {"a foreign scene running", [] {
         // The step makes the foreign scene the running one. The next stage leaves the step out,
         // so there the scene is still waiting when the manager is asked for a screen.
         director()->runWithScene(foreign());
         step();
       }},
      {"a foreign scene pending this frame", [] { director()->runWithScene(foreign()); }},
  };
  const std::pair<const char*, std::function<void(CGameManager*, CGameScheme*)>> roads[] = {
      {"runScheme", [](CGameManager* m, CGameScheme* s) { m->runScheme(s); }},
      {"runSchemeTransition", [](CGameManager* m, CGameScheme* s) {
         m->runSchemeTransition(s, GameSceneTransition_FadeUp);
       }},
  };
  for (const auto& road : roads) {
    for (const Case& c : stages) {
      SCOPED_TRACE(std::string(road.first) + ", " + c.name);
      // The director still holds the scene of the previous round, so each round empties it before
      // setting its own stage.
      director()->purge();
      eng::clearMessageBoxes();
      c.stage();
      CGameScheme* s = screen("A");
      road.second(manager, s);
      // Checked before any frame has run: the manager names the new scene at once, also when a
      // transition is going to bring it in.
      CGameScene* scene = dynamic_cast<CGameScene*>(manager->getCurrRunNode());
      ASSERT_NE(scene, nullptr);
      EXPECT_EQ(scene->getScheme(), s);
      // One scene means the earlier one was replaced. Pushing the new scene on top of a pending
      // one would give 2.
      EXPECT_EQ(director()->getSceneCount(), 1u);
      // While a transition plays, the running scene is the transition itself, so the comparison
      // with the game scene holds only once it has ended.
      step(6);  // past the transition's second
      EXPECT_EQ(director()->getRunningScene(), scene);
      EXPECT_TRUE(s->isRunning());
      EXPECT_TRUE(eng::shownMessageBoxes().empty());  // no assertion on the way
    }
  }
}

TEST_F(SceneRoad, TheSceneCentresItsScreenAndBecomesTheMainSceneOfDrags) {
  CGameScheme* s = screen("A");
  manager->runScheme(s);
  step();
  CGameScene* scene = dynamic_cast<CGameScene*>(manager->getCurrRunNode());
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(s->getParent(), scene);
  // With the anchor in the middle and not ignored for positioning, the position (240, 160) is
  // where the screen's centre lands. With the anchor ignored, the same numbers would place a
  // corner there.
  EXPECT_EQ(s->getAnchorPoint(), eng::Point(0.5f, 0.5f));
  EXPECT_FALSE(s->isIgnoreAnchorPointForPosition());
  EXPECT_EQ(s->getPosition(), eng::Point(240, 160));
  EXPECT_EQ(CZorDragManager::shread()->getMainScene(), scene);

  // ShowInScreen is given no parent. The window ends up under the main scene the drag manager
  // holds, which is why the game scene has to register itself there.
  CZorWindow* window = CZorWindow::create();
  window->ShowInScreen(eng::Point(10, 20));
  EXPECT_EQ(window->getParent(), scene);
  EXPECT_EQ(window->getZOrder(), 99);
}

TEST_F(SceneRoad, TheSameScreenAgainDoesNothingNotEvenThePurge) {
  CGameScheme* s = screen("A");
  const int before = g_purges;
  // A real change of screen purges the caches exactly once; the two calls further down must leave
  // the count there.
  manager->runScheme(s);
  EXPECT_EQ(g_purges, before + 1);
  eng::Node* scene = manager->getCurrRunNode();
  manager->runScheme(s);
  manager->runSchemeTransition(s, GameSceneTransition_Forward);
  EXPECT_EQ(g_purges, before + 1);
  EXPECT_EQ(manager->getCurrRunNode(), scene);
  // A null screen is ignored too, and the current scene stays.
  manager->runScheme(static_cast<CGameScheme*>(nullptr));
  EXPECT_EQ(manager->getCurrRunNode(), scene);
}

TEST_F(SceneRoad, AScreenThatCannotBeShownFailsItsScene) {
  CGameScheme* a = screen("A");
  manager->runScheme(a);
  step();
  eng::Node* scene = manager->getCurrRunNode();
  CGameScheme* elsewhere = screen("B");
  eng::Node* holder = eng::Node::create();
  // The holder hangs under no parent, so this reference is what keeps it, and the screen inside
  // it, alive across the step below.
  eng::Retained keep(holder);
  holder->addChild(elsewhere);
  EXPECT_EQ(CGameScene::create(elsewhere), nullptr);
  EXPECT_EQ(CGameScene::create(nullptr), nullptr);
  // The screen already has a parent, so no scene can be made for it. Both roads must then give up
  // before touching the stage, and must not pull the screen out of its holder.
  manager->runScheme(elsewhere);
  manager->runSchemeTransition(elsewhere, GameSceneTransition_FadeTR);
  step();
  EXPECT_EQ(manager->getCurrRunNode(), scene);
  EXPECT_EQ(director()->getRunningScene(), scene);
  EXPECT_EQ(elsewhere->getParent(), holder);
}

TEST_F(SceneRoad, ASceneEndedElsewhereIsForgotten) {
  manager->runScheme(screen("A"));
  step();
  // Goes straight to the director, past the manager, which has to notice by itself that its scene
  // has ended. Otherwise it would go on handing out a pointer to a dead scene.
  director()->replaceScene(foreign());
  step();
  EXPECT_EQ(manager->getCurrRunNode(), nullptr);
  CZorWindow* window = CZorWindow::create();
  eng::Retained keep(window);
  // No main scene is left, so the window is added nowhere, and "keep" is then its only owner.
  window->ShowInScreen(eng::Point());
  EXPECT_EQ(window->getParent(), nullptr);
  // The next screen replaces the foreign scene.
  CGameScheme* b = screen("B");
  manager->runScheme(b);
  step();
  EXPECT_EQ(director()->getRunningScene()->getChildren().front(), b);
  EXPECT_EQ(director()->getSceneCount(), 1u);
}

// A script may take the screen out of the running scene; once it is freed the scene has no
// screen, and the next screen (maybe at the freed one's address) is not taken for it.
TEST_F(SceneRoad, AScreenFreedOutOfItsSceneIsForgotten) {
  manager->runScheme(screen("A"));
  step();
  CGameScene* first = manager->getCurrRunNode();
  ASSERT_NE(first, nullptr);
  // Drops the scene's reference to its screen. The scene itself goes on running, so the manager
  // still has a current scene, only one without a screen.
  first->removeAllChildrenWithCleanup(true);
  step();
  EXPECT_EQ(first->getScheme(), nullptr);
  CGameScheme* b = screen("B");
  manager->runScheme(b);
  step();
  ASSERT_NE(manager->getCurrRunNode(), first);
  EXPECT_EQ(manager->getCurrRunNode()->getScheme(), b);
}

TEST_F(SceneRoad, AnInvalidTransitionLeavesTheStageAsItWas) {
  manager->runScheme(screen("A"));
  step();
  eng::Node* scene = manager->getCurrRunNode();
  for (int type : {0, 7, -1}) {
    SCOPED_TRACE(type);
    // A weak reference does not keep the screen alive, so a null at the end shows that the failed
    // transition left no owner behind.
    eng::WeakRef<CGameScheme> dropped(screen("B"));
    manager->runSchemeTransition(dropped.get(), static_cast<GameSceneTransition>(type));
    step();
    EXPECT_EQ(manager->getCurrRunNode(), scene);
    EXPECT_EQ(director()->getRunningScene(), scene);
    EXPECT_EQ(dropped.get(), nullptr);  // went with its scene
  }
}

TEST_F(SceneRoad, EnterReplaceHandleAndCloseRunInStageOrder) {
  manager->setReplaceSceneHandle(5);
  // Handler numbers are the screen's ten plus 1 for enter and 2 for close: 11 and 12 for A, 21 and
  // 22 for B. The replace handle is 5.
  manager->runScheme(screen("A", eng::Color4B(), 11, 12));
  step();
  EXPECT_EQ(handlers(), (Lines{"11", "5"}));
  script->calls.clear();
  manager->runScheme(screen("B", eng::Color4B(), 21, 22));
  step();
  // In a plain replacement the old screen closes before the new one enters, and the replace handle
  // comes last.
  EXPECT_EQ(handlers(), (Lines{"12", "21", "5"}));
  script->calls.clear();
  // Through a transition the new scene enters at its start and the old one leaves at its end.
  manager->runSchemeTransition(screen("C", eng::Color4B(), 31, 32), GameSceneTransition_Backward);
  step();
  EXPECT_EQ(handlers(), (Lines{"31", "5"}));
  step(5);
  EXPECT_EQ(handlers(), (Lines{"31", "5", "22"}));
  // A foreign scene runs no handle.
  script->calls.clear();
  director()->replaceScene(foreign());
  step();
  EXPECT_EQ(handlers(), (Lines{"32"}));
}

TEST_F(SceneRoad, ANewReplaceSceneHandleGivesTheOldOneBack) {
  manager->setReplaceSceneHandle(5);
  // Setting the handle it already has must not give it back. That would put 5 in the removed list
  // twice, the first time while still in use.
  manager->setReplaceSceneHandle(5);
  manager->setReplaceSceneHandle(6);
  EXPECT_EQ(script->removedHandlers, std::vector<int>{5});
  EXPECT_EQ(manager->getReplaceSceneHandle(), 6);
  // Zero clears the handle, so 6 is given back without a successor.
  manager->setReplaceSceneHandle(0);
  EXPECT_EQ(script->removedHandlers, (std::vector<int>{5, 6}));
}

TEST_F(SceneRoad, EachTransitionTypeMakesItsTransition) {
  struct Case {
    int type;
    std::function<bool(eng::TransitionScene*)> is;
  };
  using Tiles = eng::TransitionFadeTiles;
  using Rows = eng::TransitionFadeRows;
  // Builds a predicate for a page turn in one direction. Backward and Forward share the class, so
  // the flag has to be compared as well.
  auto page = [](bool backwards) {
    return [backwards](eng::TransitionScene* t) {
      auto* p = dynamic_cast<eng::TransitionPageTurn*>(t);
      return p && p->isBackwards() == backwards;
    };
  };
  const Case cases[] = {
      {GameSceneTransition_Backward, page(true)},
      {GameSceneTransition_Forward, page(false)},
      {GameSceneTransition_FadeTR, [](eng::TransitionScene* t) { return dynamic_cast<Tiles*>(t) != nullptr; }},
      {GameSceneTransition_FadeBL, [](eng::TransitionScene* t) { return dynamic_cast<Tiles*>(t) != nullptr; }},
      {GameSceneTransition_FadeUp, [](eng::TransitionScene* t) { return dynamic_cast<Rows*>(t) != nullptr; }},
      {GameSceneTransition_FadeDown, [](eng::TransitionScene* t) { return dynamic_cast<Rows*>(t) != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    eng::TransitionScene* t = createTransition(static_cast<GameSceneTransition>(c.type), 2.5f, eng::Scene::create());
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(c.is(t));
    EXPECT_EQ(t->getDuration(), 2.5f);
    // The manager's transitions last one second.
    manager->runSchemeTransition(screen("T"), static_cast<GameSceneTransition>(c.type));
    // A frame of zero time puts the transition on the stage without using up any of its one
    // second.
    step(1, 0);
    auto* running = dynamic_cast<eng::TransitionScene*>(director()->getRunningScene());
    ASSERT_NE(running, nullptr);
    EXPECT_TRUE(c.is(running));
    EXPECT_EQ(running->getDuration(), 1.0f);
    // The manager already names the incoming scene while the director is still running the
    // transition around it.
    EXPECT_EQ(running->getInScene(), manager->getCurrRunNode());
    // Lets the transition end, so the next type starts from an ordinary running scene.
    step(5);
  }
  for (int type : {0, 7, -1, 1000})
    EXPECT_EQ(createTransition(static_cast<GameSceneTransition>(type), 1, eng::Scene::create()), nullptr);
}

class SceneTransitionPictures : public enginetest::RenderTest {
protected:
  SceneTransitionPictures() : RenderTest(64, 48) {}
};

// Uses plain red and green screens, so counting the pixels that differ from one colour is enough
// to tell old, new and mixed pictures apart.
TEST_F(SceneTransitionPictures, HalfWayDiffersFromBothScreensAndTheEndShowsTheNewOne) {
  const enginetest::Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255};
  CGameManager* manager = CGameManager::shread();
  for (int type = GameSceneTransition_Backward; type <= GameSceneTransition_FadeDown; ++type) {
    SCOPED_TRACE(type);
    manager->runScheme(screen("old", eng::Color4B(255, 0, 0, 255)));
    enginetest::Frame before = render();
    // Zero differing pixels over the whole 64 by 48 frame means it is entirely red.
    EXPECT_EQ(before.countDiffering(0, 0, 64, 48, red), 0);
    manager->runSchemeTransition(screen("new", eng::Color4B(0, 255, 0, 255)), static_cast<GameSceneTransition>(type));
    // Starts the transition at time 0, so the next 0.5 s lands halfway through its one second.
    render(0);
    enginetest::Frame mid = render(0.5f);
    // Some pixels are not red and some are not green, so the picture is neither the old screen nor
    // the new one.
    EXPECT_GT(mid.countDiffering(0, 0, 64, 48, red), 0);
    EXPECT_GT(mid.countDiffering(0, 0, 64, 48, green), 0);
    enginetest::Frame end = render(0.5f);
    // The second is used up by now. Two more frames without time let the director change from the
    // transition to the scene itself, and only the last of them is compared.
    render(0);
    end = render(0);
    EXPECT_EQ(end.countDiffering(0, 0, 64, 48, green), 0);
    EXPECT_EQ(director()->getRunningScene(), manager->getCurrRunNode());
  }
}

}  // namespace
