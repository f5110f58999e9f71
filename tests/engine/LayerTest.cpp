/*
 * Checks when a layer claims touches, using the real dispatcher and a script engine that records
 * its calls. The fixture runs a scene and takes one step before each test; a test then adds layers
 * to that scene, taps at drawing coordinates and compares the recorded lines or a claim counter. A
 * layer takes part in dispatch only while it is in the running scene, so layers are added before
 * any tap. Recorded lines pile up in the script engine, so a test that taps repeatedly clears them
 * between rounds.
 */
#include <gtest/gtest.h>
#include "fixtures/EngineFixture.h"
#include "fixtures/RecordingScriptEngine.h"
#include "engine/Layer.h"
#include "engine/MessageBox.h"
#include "engine/Scene.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"

using zortest::RecordingScriptEngine;
using eng::Layer;
using eng::Point;
using eng::Size;
using Calls = std::vector<std::string>;

namespace {

class LayerTest : public enginetest::EngineTest {
protected:
  RecordingScriptEngine* script = nullptr;
  eng::Scene* scene = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    script = RecordingScriptEngine::install();
    scene = eng::Scene::create();
    director()->runWithScene(scene);
    // One frame passes here so that the scene is already running; RegisteredOnlyWhileRunning
    // expects addChild alone to register a layer.
    step();
  }
  eng::TouchDispatcher* dispatcher() { return director()->getTouchDispatcher(); }
  // A 100 x 100 one-by-one layer at (50, 50) with a script touch recorder.
  Layer* box() {
    Layer* l = Layer::create();
    l->setContentSize(Size(100, 100));
    l->setPosition(50, 50);
    l->setTouchMode(eng::TouchMode::OneByOne);
    l->registerScriptTouchHandler(9);
    l->setTouchEnabled(true);
    return l;
  }
  // Screen coordinates of a drawing point on the 480 x 320 view.
  void tap(Point gl) {
    // The dispatcher takes y measured from the top, so drawing y 60 goes in as 320 - 60 = 260.
    // Down and up share id 1 and make one complete touch.
    dispatcher()->touchDown(1, gl.x, 320 - gl.y);
    dispatcher()->touchUp(1, gl.x, 320 - gl.y);
  }
};

TEST_F(LayerTest, TouchBeginCheck) {
  struct Case {
    const char* name;
    Point at;
    bool visible, enabled, parentVisible, claims;
  };
  // The layer spans (50, 50) to (150, 150) and its far edge still counts as inside. The last three
  // cases tap the same inside point, so only the changed flag can refuse the touch.
  const Case cases[] = {
      {"inside", {60, 60}, true, true, true, true},
      {"on the edge", {150, 150}, true, true, true, true},
      {"outside", {160, 60}, true, true, true, false},
      {"invisible", {60, 60}, false, true, true, false},
      {"disabled", {60, 60}, true, false, true, false},
      {"under an invisible parent", {60, 60}, true, true, false, false},
  };
  for (const Case& c : cases) {
    eng::Node* parent = eng::Node::create();
    scene->addChild(parent);
    Layer* l = box();
    parent->addChild(l);
    l->setVisible(c.visible);
    l->setEnabled(c.enabled);
    parent->setVisible(c.parentVisible);
    script->lines.clear();
    tap(c.at);
    Calls expected;
    // A claimed tap records a begin and an end; a refused one records nothing, not even the end.
    if (c.claims) expected = {"touch 0", "touch 2"};
    EXPECT_EQ(script->lines, expected) << c.name;
    // Otherwise this layer would still be there to claim the next case's tap.
    scene->removeChild(parent);
  }
}

TEST_F(LayerTest, AnEmptyLayerClaimsAnyTouchThatReachesIt) {
  Layer* l = box();
  // A zero width is enough to count as empty: the tap at (400, 300) lies far from the layer's
  // position, yet it is claimed.
  l->setContentSize(Size(0, 100));
  scene->addChild(l);
  tap(Point(400, 300));
  EXPECT_EQ(script->lines, (Calls{"touch 0", "touch 2"}));
}

TEST_F(LayerTest, ALayerMadeWithoutAScriptEngineReportsTheFailedCheck) {
  // Must come before box(), so that the layer is created while no script engine exists.
  eng::ScriptEngineManager::shared()->removeScriptEngine();
  Layer* l = box();
  scene->addChild(l);
  eng::clearMessageBoxes();
  tap(Point(60, 60));
  ASSERT_EQ(eng::shownMessageBoxes().size(), 1u);
  EXPECT_EQ(eng::shownMessageBoxes()[0].title, "Assert error");
}

TEST_F(LayerTest, RegisteredOnlyWhileRunning) {
  Layer* l = box();
  EXPECT_FALSE(dispatcher()->isRegistered(l));
  scene->addChild(l);
  EXPECT_TRUE(dispatcher()->isRegistered(l));
  // The test's own reference keeps the layer alive between removal and the second addChild; the
  // release at the end balances it.
  l->retain();
  scene->removeChild(l);
  EXPECT_FALSE(dispatcher()->isRegistered(l));
  // Turned off while outside the scene, so entering again must not register it.
  l->setTouchEnabled(false);
  scene->addChild(l);
  EXPECT_FALSE(dispatcher()->isRegistered(l));
  l->release();
}

// Counts the touches that Layer's own check claims, leaving its answer unchanged. The counter is
// shared between layers and must be set before the first touch.
struct Counting : Layer {
  int* claims;
  bool touchBegan(eng::Touch* t) override {
    bool claimed = Layer::touchBegan(t);
    if (claimed) ++*claims;
    return claimed;
  }
};

TEST_F(LayerTest, RegistrationFollowsModeAndSwallowFlag) {
  // A swallowing layer above keeps taps from the one below; a non-swallowing one does not.
  for (bool swallows : {true, false}) {
    int claims = 0;
    Counting* layers[2];
    for (Counting*& l : layers) {
      l = eng::autoreleased(new Counting);
      l->claims = &claims;
      l->setContentSize(Size(100, 100));
      l->setTouchMode(eng::TouchMode::OneByOne);
      l->setTouchEnabled(true);
      scene->addChild(l);
    }
    // Both layers cover (60, 60). The lower number puts the second one first in line, and both
    // setters run after it has entered the scene, so they must act on a layer already registered.
    layers[1]->setTouchPriority(-5);
    layers[1]->setTouchSwallows(swallows);
    EXPECT_EQ(layers[1]->getTochSwallows(), swallows);
    tap(Point(60, 60));
    EXPECT_EQ(claims, swallows ? 1 : 2) << swallows;
    // The layers point at this round's counter, so they must leave before it goes out of scope.
    scene->removeAllChildren();
  }
  // A script touch handler decides instead: its priority and its swallow flag.
  int claims = 0;
  for (int i = 0; i < 2; ++i) {
    Counting* l = eng::autoreleased(new Counting);
    l->claims = &claims;
    l->setContentSize(Size(100, 100));
    l->setTouchMode(eng::TouchMode::OneByOne);
    // The second layer gets priority -1 and is asked before the first, at 0. Its handler swallows,
    // so one claim is counted although setTouchSwallows was not called.
    l->registerScriptTouchHandler(30 + i, false, -i, true);
    l->setTouchEnabled(true);
    scene->addChild(l);
  }
  script->lines.clear();
  tap(Point(60, 60));
  EXPECT_EQ(claims, 1);
}

TEST_F(LayerTest, ScriptHandlersChooseTheirRegistration) {
  Layer* multi = Layer::create();
  multi->setTouchMode(eng::TouchMode::OneByOne);
  multi->registerScriptTouchHandler(4, true);  // several touches: all at once, whatever the mode
  multi->setTouchEnabled(true);
  scene->addChild(multi);
  int ids[] = {1, 2};
  float xs[] = {10, 20}, ys[] = {10, 20};
  // Two touches arrive in one call and give a single script line, not one for each finger.
  dispatcher()->handleTouchesBegin(2, ids, xs, ys);
  EXPECT_EQ(script->lines, (Calls{"touches 0"}));
  multi->unregisterScriptTouchHandler();
  // Unregistering hands the handler's id to the script engine for removal and also clears the
  // layer's entry.
  EXPECT_EQ(script->removedHandlers, (std::vector<int>{4}));
  EXPECT_EQ(multi->getScriptTouchHandlerEntry(), nullptr);
}

TEST_F(LayerTest, ColourLayerTakesItsColourAndSize) {
  // The first three components become the colour and the fourth, 40, the opacity.
  eng::LayerColor* c = eng::LayerColor::create(eng::Color4B(10, 20, 30, 40), 64, 32);
  EXPECT_EQ(c->getColor(), eng::Color3B(10, 20, 30));
  EXPECT_EQ(c->getOpacity(), 40);
  EXPECT_EQ(c->getContentSize(), Size(64, 32));
  // With no size given, the layer fills the 480 x 320 view.
  EXPECT_EQ(eng::LayerColor::create(eng::Color4B())->getContentSize(), Size(480, 320));
  eng::ColorProtocol* protocol = c;
  protocol->setOpacity(200);
  EXPECT_EQ(c->getOpacity(), 200);
}

}  // namespace
