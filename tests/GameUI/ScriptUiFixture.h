// Controls as a game script drives them: real Lua through the generated bindings, the stage
// known to the script as `scene`, touches through the engine's dispatcher.
#pragma once
#include <gtest/gtest.h>
#include "UiFixture.h"
#include "bindings/ToluaSupport.h"
#include "fixtures/LuaTestUtil.h"
#include "fixtures/SpyLuaEngine.h"

extern "C" {
#include <lua.h>
}

namespace uitest {

class ScriptUiTest : public UiTest {
protected:
  zortest::SpyLuaEngine* lua = nullptr;
  lua_State* L = nullptr;
  void installEngine() override {
    lua = zortest::SpyLuaEngine::install();
    ASSERT_NE(lua, nullptr);
    L = lua->state();
  }
  void SetUp() override {
    UiTest::SetUp();
    zor_pushobject(L, scene, "eng::Scene");
    lua_setglobal(L, "scene");
  }
  void TearDown() override {
    luatest::run(L, "scene = nil collectgarbage()");
    UiTest::TearDown();
  }
};

}  // namespace uitest
