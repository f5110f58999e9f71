/*
 * Checks what actions do to a node as time passes: where it stands, how large or opaque it is and
 * which callbacks have run. The fixture puts a scene on stage; a test then gives a node an action
 * and calls step, which runs whole frames, a quarter second each unless the test passes another
 * length. Results are read back from the node, from the journal that Listener writes, or from the
 * values Dial records. Each expected value is a fraction of the way worked out from the steps
 * before it, so changing a step count or length shifts what follows.
 */
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>
#include "fixtures/EngineFixture.h"
#include "fixtures/RecordingScriptEngine.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/ActionManager.h"
#include "engine/ActionTween.h"
#include "engine/Layer.h"
#include "engine/Scene.h"

using namespace eng;
using Lines = std::vector<std::string>;

namespace {

class ActionTest : public enginetest::EngineTest {
protected:
  Scene* scene = nullptr;
  Lines journal;
  void SetUp() override {
    EngineTest::SetUp();
    scene = Scene::create();
    director()->runWithScene(scene);
    // The director takes up a new scene only at its next frame, so one frame must pass here; until
    // then nodes added to the scene would be off stage and their actions would wait.
    step();
  }
  LayerColor* onStage() {
    LayerColor* n = LayerColor::create(Color4B(255, 255, 255, 255), 10, 10);
    scene->addChild(n);
    return n;
  }
  std::string pos(Node* n) {
    char b[48];
    // %g drops trailing zeros and rounds to six significant digits, so 10.0 prints as "10" and
    // small float errors do not reach the comparison.
    std::snprintf(b, sizeof b, "%g,%g", n->getPositionX(), n->getPositionY());
    return b;
  }
};

// Notes calls from actions.
struct Listener : Object {
  Lines* journal;
  Node* watched = nullptr;
  explicit Listener(Lines* j) : journal(j) {}
  // The cast cuts the fraction off, so "ping at 10" needs the node to have reached 10 and not
  // 9.99. Without a watched node the line reads "ping at -1".
  void ping() { journal->push_back("ping at " + std::to_string(int(watched ? watched->getPositionX() : -1))); }
  void withNode(Node* n) { journal->push_back(n ? "node" : "no node"); }
  void removeIt(Node* n) { n->removeFromParentAndCleanup(true); }
};

TEST_F(ActionTest, TweensFollowTheirTimeline) {
  struct Case {
    const char* name;
    // A plain function pointer, so the table holds recipes and each action is made only when its
    // row runs. The casts in the lambdas are needed because their return type must match this one
    // exactly.
    FiniteTimeAction* (*make)();
    std::vector<std::string> afterEachStep;  // four steps of 0.25 s
  };
  const Case cases[] = {
      {"move by", [] { return (FiniteTimeAction*)MoveBy::create(1, Point(100, -40)); },
       {"25,-10", "50,-20", "75,-30", "100,-40"}},
      {"move to", [] { return (FiniteTimeAction*)MoveTo::create(0.5f, Point(20, 20)); },
       {"10,10", "20,20", "20,20", "20,20"}},
      {"sequence", [] {
         // At 0.75 s the first move is complete and the second is half done, which gives "10,5".
         return (FiniteTimeAction*)Sequence::create({MoveBy::create(0.5f, Point(10, 0)), MoveBy::create(0.5f, Point(0, 10))});
       }, {"5,0", "10,0", "10,5", "10,10"}},
      {"spawn", [] {
         // The spawn lasts as long as its longer part. At 0.25 s the moves are at 1/4 of 40 and
         // 1/2 of 8, so "10,4"; from 0.5 s on y stays at 8.
         return (FiniteTimeAction*)Spawn::create({MoveBy::create(1, Point(40, 0)), MoveBy::create(0.5f, Point(0, 8))});
       }, {"10,4", "20,8", "30,8", "40,8"}},
      {"repeat", [] { return (FiniteTimeAction*)Repeat::create(MoveBy::create(0.5f, Point(10, 0)), 2); },
       {"5,0", "10,0", "15,0", "20,0"}},
      {"delay then move", [] {
         return (FiniteTimeAction*)Sequence::create({DelayTime::create(0.5f), MoveTo::create(0.5f, Point(8, 8))});
       }, {"0,0", "0,0", "4,4", "8,8"}},
  };
  for (const Case& c : cases) {
    Node* n = onStage();
    n->runAction(c.make());
    Lines seen;
    for (int i = 0; i < 4; ++i) {
      step();
      seen.push_back(pos(n));
    }
    EXPECT_EQ(seen, c.afterEachStep) << c.name;
    EXPECT_EQ(n->numberOfRunningActions(), 0u) << c.name;
    scene->removeChild(n);
  }
}

TEST_F(ActionTest, ALongFrameCompletesEachPartExactly) {
  Node* n = onStage();
  Listener* l = autoreleased(new Listener(&journal));
  l->watched = n;
  n->runAction(Sequence::create({MoveBy::create(0.5f, Point(10, 0)), CallFunc::create(l, method(&Listener::ping)),
                                 MoveBy::create(1, Point(100, 0))}));
  // The single second is split up: 0.5 s finishes the first move, the call takes no time, and the
  // other 0.5 s is half of the last move, so 10 + 50 = 60. The ping sees exactly 10 because the
  // first part is brought to its end before the call.
  step(1, 1.0f);  // past the first part and the call, half-way through the last
  EXPECT_EQ(journal, (Lines{"ping at 10"}));
  EXPECT_EQ(pos(n), "60,0");
}

TEST_F(ActionTest, ScaleAndFade) {
  LayerColor* n = onStage();
  n->setScale(2);
  // ScaleBy multiplies the current scale: 2 x 3 = 6 is the end, so 4 is half-way. The fade is
  // finished by then and must stay at 0.
  n->runAction(Spawn::create({ScaleBy::create(1, 3), FadeOut::create(0.5f)}));
  step(2);
  EXPECT_FLOAT_EQ(n->getScale(), 4);
  EXPECT_EQ(n->getOpacity(), 0);
  step(2);
  EXPECT_FLOAT_EQ(n->getScale(), 6);
  n->runAction(Sequence::create({FadeTo::create(0.5f, 100), ScaleTo::create(0.5f, 1)}));
  step(2);
  EXPECT_EQ(n->getOpacity(), 100);
  step(2);
  EXPECT_FLOAT_EQ(n->getScale(), 1);
  // FadeIn starts from 0 and not from the current 100: after a quarter of its second 255 x 0.25 =
  // 63.75, rounded to 64.
  n->runAction(FadeIn::create(1));
  step();
  EXPECT_EQ(n->getOpacity(), 64);
}

TEST_F(ActionTest, RepeatForeverCarriesTheOverflow) {
  Node* n = onStage();
  Action* a = n->runAction(RepeatForever::create(MoveBy::create(0.5f, Point(10, 0))));
  a->setTag(4);
  step(3, 0.3f);  // 0.9 s: one round and 0.4 s of the next
  EXPECT_EQ(pos(n), "18,0");
  EXPECT_EQ(n->getActionByTag(4), a);
  n->stopActionByTag(4);
  step();
  EXPECT_EQ(pos(n), "18,0");
  EXPECT_EQ(n->getActionByTag(4), nullptr);
}

TEST_F(ActionTest, ActionsWaitWhileTheirNodeIsOffStage) {
  Node* n = Node::create();
  // The frames below drain the release pool, so the test holds the node itself until the scene
  // does.
  n->retain();
  n->runAction(MoveBy::create(1, Point(100, 0)));
  step(2);
  EXPECT_EQ(pos(n), "0,0");
  scene->addChild(n);
  n->release();
  // Half a second on stage gives 50; the half second spent off stage was not counted.
  step(2);
  EXPECT_EQ(pos(n), "50,0");
  n->stopAllActions();
  step();
  EXPECT_EQ(pos(n), "50,0");
}

TEST_F(ActionTest, CallbacksWithTheNodeAndScriptHandlers) {
  auto* script = zortest::RecordingScriptEngine::install();
  Node* n = onStage();
  Listener* l = autoreleased(new Listener(&journal));
  // The first call goes to the listener with the node, the second to script handler 17. Both are
  // instant, so one frame runs the whole sequence.
  n->runAction(Sequence::create({CallFuncN::create(l, method(&Listener::withNode)), CallFunc::create(17)}));
  step();
  EXPECT_EQ(journal, (Lines{"node"}));
  EXPECT_EQ(script->lines, (std::vector<std::string>{"call func with target"}));
  eng::ReleasePool::current().drain();  // the finished sequence goes, and with it handler 17
  EXPECT_EQ(script->removedHandlers, (std::vector<int>{17}));
}

TEST_F(ActionTest, AnActionMayRemoveItsOwnNode) {
  Node* n = onStage();
  Listener* l = autoreleased(new Listener(&journal));
  bool gone = false;
  struct Watched : Node {
    bool* gone;
    ~Watched() override { *gone = true; }
  };
  Watched* w = autoreleased(new Watched);
  w->gone = &gone;
  n->addChild(w);
  // The first part removes and cleans up the node while its own sequence is being stepped; the
  // move behind it is left with nothing to act on.
  w->runAction(Sequence::create({CallFuncN::create(l, method(&Listener::removeIt)), MoveBy::create(1, Point(5, 5))}));
  step();
  eng::ReleasePool::current().drain();
  EXPECT_TRUE(gone);
  EXPECT_EQ(n->getChildrenCount(), 0u);
  // One more frame after the node is destroyed: nothing may still step the sequence on it.
  step();
}

TEST_F(ActionTest, CopiesStartFresh) {
  Node* a = onStage();
  Node* b = onStage();
  Sequence* s = Sequence::create({MoveBy::create(0.5f, Point(10, 0)), MoveBy::create(0.5f, Point(0, 10))});
  s->retain();  // kept past its end for the copy and the reverse
  a->runAction(s);
  step(3);
  // The copy is taken at 0.75 s, in the middle of the second move, yet it begins at zero: two
  // steps later b has done only the first move while a has finished both.
  b->runAction(s->copyAction());
  step(2);
  EXPECT_EQ(pos(a), "10,10");
  EXPECT_EQ(pos(b), "10,0");
  FiniteTimeAction* back = s->reverse();
  ASSERT_NE(back, nullptr);
  EXPECT_FLOAT_EQ(back->getDuration(), 1);
  s->release();
  EXPECT_EQ(Sequence::create({}), nullptr);
  EXPECT_EQ(Sequence::create({MoveBy::create(1, Point()), nullptr}), nullptr);
}

// A node with a tweenable property.
struct Dial : Node, ActionTweenDelegate {
  std::vector<std::string> steps;
  void updateTweenAction(float value, const std::string& key) override {
    char b[32];
    std::snprintf(b, sizeof b, "%s=%g", key.c_str(), value);
    steps.push_back(b);
  }
};

TEST_F(ActionTest, APropertyTweenHandsEachStepToItsTarget) {
  Dial* dial = new Dial;
  scene->addChild(dial);
  // The scene holds the dial now, so the count from new is given up and removal from the scene can
  // destroy it.
  dial->release();
  dial->runAction(ActionTween::create(1, "zoomScale", 1, 3));
  step(4, 0.25f);
  EXPECT_EQ(dial->steps, (Lines{"zoomScale=1.5", "zoomScale=2", "zoomScale=2.5", "zoomScale=3"}));
  EXPECT_EQ(dial->numberOfRunningActions(), 0u);
  EXPECT_EQ(ActionTween::create(1, "", 0, 1), nullptr);
  // A node that takes no tween only passes the time.
  Node* plain = onStage();
  plain->runAction(ActionTween::create(0.5f, "zoomScale", 0, 1));
  step(2, 0.25f);
  EXPECT_EQ(plain->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ZeroAndNaNDurationsEndAtOnce) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // All three count as no time at all: the first frame jumps straight to the end value, and the
  // tween reports that value once, with no steps before it.
  for (float d : {0.0f, nan, -1.0f}) {
    Dial* dial = new Dial;
    scene->addChild(dial);
    dial->release();
    dial->runAction(ActionTween::create(d, "p", 0, 2));
    dial->runAction(MoveBy::create(d, Point(5, 0)));
    step(1, 0.25f);
    EXPECT_EQ(dial->numberOfRunningActions(), 0u) << d;
    EXPECT_EQ(dial->steps, (Lines{"p=2"})) << d;
    EXPECT_EQ(dial->getPositionX(), 5) << d;
  }
}

}  // namespace
