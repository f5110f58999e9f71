/*
 * Checks which layers hear a key, in what order, and what happens when a handler changes the
 * registrations while a key is being delivered. The layers write to one shared list through
 * g_heard, which the fixture points at its own member for the length of a test. Comparing that
 * list shows both the order and any missing call.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "fixtures/EngineFixture.h"
#include "fixtures/RecordingScriptEngine.h"
#include "engine/KeypadDispatcher.h"
#include "engine/Layer.h"
#include "engine/Scene.h"

using namespace eng;
using Lines = std::vector<std::string>;

namespace {

// The layers write through this without checking it, so keys may be dispatched only between SetUp
// and TearDown.
Lines* g_heard = nullptr;

struct KeyLayer : Layer {
  std::string name;
  KeypadDelegate* removeOther = nullptr;
  bool leaveStage = false;
  void keyBackClicked() override {
    g_heard->push_back(name + " back");
    if (removeOther) Director::shared()->getKeypadDispatcher()->removeDelegate(removeOther);
    // Has to stay the last step: the scene may hold the only reference, and then this layer is
    // destroyed here.
    if (leaveStage) removeFromParent();
  }
  void keyMenuClicked() override { g_heard->push_back(name + " menu"); }
};

class KeypadTest : public enginetest::EngineTest {
protected:
  Lines heard;
  Scene* scene = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    zortest::RecordingScriptEngine::install();
    g_heard = &heard;
    scene = Scene::create();
    director()->runWithScene(scene);
    step();
  }
  void TearDown() override {
    EngineTest::TearDown();
    g_heard = nullptr;
  }
  KeypadDispatcher* keys() { return director()->getKeypadDispatcher(); }
  KeyLayer* layer(const char* name, bool keypad = true) {
    // new gives the test one reference and addChild() adds the scene's. Releasing the first leaves
    // the scene as the owner, so the returned pointer is good only while the layer is on the
    // stage.
    KeyLayer* l = new KeyLayer;
    l->init();
    l->name = name;
    l->setKeypadEnabled(keypad);
    scene->addChild(l);
    l->release();
    return l;
  }
};

TEST_F(KeypadTest, EveryRunningLayerHearsTheKeyInRegistrationOrder) {
  layer("a");
  KeyLayer* b = layer("b");
  layer("off", false);
  layer("c");
  EXPECT_TRUE(keys()->dispatchKeypadMSG(KeypadKey::Back));
  EXPECT_TRUE(keys()->dispatchKeypadMSG(KeypadKey::Menu));
  EXPECT_EQ(heard, (Lines{"a back", "b back", "c back", "a menu", "b menu", "c menu"}));
  // Off the stage a layer is not registered; back on it registers again, now last.
  heard.clear();
  // Without this reference, taking b off the stage would destroy it before it could be added
  // again.
  b->retain();
  b->removeFromParent();
  keys()->dispatchKeypadMSG(KeypadKey::Back);
  scene->addChild(b);
  b->release();
  keys()->dispatchKeypadMSG(KeypadKey::Back);
  EXPECT_EQ(heard, (Lines{"a back", "c back", "a back", "c back", "b back"}));
}

TEST_F(KeypadTest, RemovalsDuringDeliveryAreHonouredAtOnce) {
  KeyLayer* a = layer("a");
  KeyLayer* b = layer("b");
  layer("c");
  a->removeOther = b;  // b is not called after a removed it
  keys()->dispatchKeypadMSG(KeypadKey::Back);
  EXPECT_EQ(heard, (Lines{"a back", "c back"}));
  EXPECT_FALSE(keys()->isRegistered(b));
}

TEST_F(KeypadTest, ALayerMayLeaveTheStageFromItsOwnHandler) {
  KeyLayer* a = layer("a");
  layer("b");
  a->leaveStage = true;  // the scene held the last reference
  keys()->dispatchKeypadMSG(KeypadKey::Back);
  keys()->dispatchKeypadMSG(KeypadKey::Back);
  // On the first key a leaves, but b must still get its turn; the second key then reaches b alone.
  EXPECT_EQ(heard, (Lines{"a back", "b back", "b back"}));
  EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(KeypadTest, NoListenerMeansTheKeyWasNotHeard) {
  layer("off", false);
  // The layer is on the stage but its keypad is off, so no one is registered and the dispatcher
  // returns false.
  EXPECT_FALSE(keys()->dispatchKeypadMSG(KeypadKey::Back));
  EXPECT_TRUE(heard.empty());
}

}  // namespace
