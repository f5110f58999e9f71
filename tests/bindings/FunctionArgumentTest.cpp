// Bound methods that take a script function: the function becomes a handler id before the
// method checks its object, so a call on a destroyed object must give that id back.
#include <gtest/gtest.h>
#include <string>
#include <lua.hpp>
#include "GameSource/GameLogic/LogicHandler.h"
#include "PelSpriptModule/PelLuaStack.h"
#include "engine/ReleasePool.h"
#include "engine/script/LuaRefs.h"
#include "fixtures/LuaTestUtil.h"
#include "fixtures/SpyLuaEngine.h"

namespace {

using FunctionArgument = zortest::SpyLuaEngineTest;

TEST_F(FunctionArgument, ACallOnADestroyedObjectKeepsNoHandler) {
  // The script value `gone` is left over from an object that was destroyed.
  const struct {
    const char* name;
    const char* make;
    const char* call;
  } cases[] = {
      {"node handler", "gone = eng.Node:create()", "gone:registerScriptHandler(function() end)"},
      {"node event", "gone = eng.Node:create()", "gone:registerScriptEvent(0, function() end)"},
      {"menu item tap", "gone = eng.MenuItem:create()", "gone:registerScriptTapHandler(function() end)"},
      {"logic method", "", "gone:RegisterScriptMethod('OnEnter', function() end)"},
  };
  for (const auto& c : cases) {
    if (*c.make) {
      ASSERT_EQ(luatest::run(L, c.make), "") << c.name;
    } else {
      auto* logic = new CLogicHandler(Logic_Update);
      engine->getLuaStack()->pushObject(logic, "CLogicHandler");
      lua_setglobal(L, "gone");
      logic->release();
    }
    eng::ReleasePool::current().drain();
    const size_t before = eng::lua::functionCount(L);
    const std::string err = luatest::run(L, c.call);
    EXPECT_NE(err.find("invalid 'self'"), std::string::npos) << c.name << ": " << err;
    EXPECT_EQ(eng::lua::functionCount(L), before) << c.name;
  }
}

TEST_F(FunctionArgument, ALiveObjectStillKeepsItsHandler) {
  ASSERT_EQ(luatest::run(L, "node = eng.Node:create() node:retain()"), "");
  const size_t before = eng::lua::functionCount(L);
  ASSERT_EQ(luatest::run(L, "node:registerScriptHandler(function() end)"), "");
  EXPECT_EQ(eng::lua::functionCount(L), before + 1);
  luatest::run(L, "node:release()");
}

}  // namespace
