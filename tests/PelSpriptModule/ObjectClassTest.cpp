// Engine objects reach scripts as their own bound class, whatever the static type of the push:
// inside a handler's variant arguments, from the host's own event pushes and from generated
// bindings declared to return a base. A script calls the object's methods without a cast.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <lua.hpp>
#include "GameUI/ZorButton.h"
#include "engine/Layer.h"
#include "engine/ReleasePool.h"
#include "engine/StringObject.h"
#include "engine/script/LuaRefs.h"
#include "fixtures/LuaTestUtil.h"
#include "fixtures/SpyLuaEngine.h"

namespace {

// A class of our own that the package does not bind.
class UnboundLayer : public eng::Layer {};

class ObjectClass : public zortest::SpyLuaEngineTest {
protected:
  void SetUp() override {
    SpyLuaEngineTest::SetUp();
    ASSERT_EQ(luatest::run(L, "function look(o) seen = tolua.type(o) .. ' ' .. o:getTag() end"), "");
  }
  // What look() made of the object the call handed to the script.
  std::string seen(const std::function<void()>& call) {
    luatest::run(L, "seen = nil");
    call();
    return luatest::eval(L, "seen");
  }
};

TEST_F(ObjectClass, EveryPushGivesTheObjectsOwnClass) {
  CZorButton* button = CZorButton::create();
  eng::Node* parent = eng::Node::create();
  parent->addChild(button, 0, 1);  // tag 1
  eng::lua::pushObject(L, parent, "eng::Node");
  lua_setglobal(L, "parent");
  const int first = luatest::handler(L, "function(o) look(o) end");
  const int last = luatest::handler(L, "function(...) look(select(-1, ...)) end");
  eng::Object* object = button;

  struct Case {
    const char* name;
    std::function<void()> push;
  };
  const Case cases[] = {
      {"variant argument", [&] { engine->executeFunction(first, object); }},
      {"variant array element", [&] { engine->executeFunction(last, 1, "two", object); }},
      {"node event (pushed as eng::Node)", [&] {
         button->registerScriptHandler(last);
         engine->executeNodeEvent(button, 0);
         button->unregisterScriptHandler();
       }},
      {"binding declared to return eng::Node", [&] { luatest::run(L, "look(parent:getChildByTag(1))"); }},
  };
  for (const Case& c : cases) {
    // The script value goes first, so each path makes it anew.
    eng::lua::removeObject(L, button);
    EXPECT_EQ(seen(c.push), "CZorButton 1") << c.name;
  }
  // The button's own methods answer, not only the base's.
  EXPECT_EQ(luatest::run(L, "parent:getChildByTag(1):SetNumber(3, true)"), "");
}

TEST_F(ObjectClass, AnUnboundClassComesAsItsNearestBoundBase) {
  eng::Object* layer = eng::autoreleased(new UnboundLayer);
  for (int round = 0; round < 2; ++round) {  // the second from the cached answer
    eng::lua::removeObject(L, layer);
    EXPECT_EQ(seen([&] { engine->executeFunction(luatest::handler(L, "look"), layer); }), "eng::Layer -1")
        << round;
  }
  eng::Object* text = eng::StringObject::create("t");
  const int h = luatest::handler(L, "function(o) seen = tolua.type(o) .. ' ' .. o:getCString() end");
  engine->executeFunction(h, text);
  EXPECT_EQ(luatest::eval(L, "seen"), "eng::StringObject t");
}

}  // namespace
