/*
 * Tests the reference counts CPelLuaBridge keeps for Lua functions. Retaining the same function
 * again returns the same id with a higher count, and the id works until its last release.
 */
#include <gtest/gtest.h>
#include <lua.hpp>
#include "PelSpriptModule/PelLuaBridge.h"
#include "PelSpriptModule/PelLuaEngine.h"
#include "PelSpriptModule/PelLuaStack.h"

namespace {

TEST(PelLuaBridge, CountsReferencesPerFunction) {
  lua_State* L = CPelLuaBridge::getStack()->getLuaState();
  luaL_loadstring(L, "return 1");
  luaL_loadstring(L, "return 2");
  int count = 0;
  const int first = CPelLuaBridge::retainLuaFunction(L, -2, &count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(CPelLuaBridge::retainLuaFunction(L, -2, &count), first);  // same function, same id
  EXPECT_EQ(count, 2);
  const int second = CPelLuaBridge::retainLuaFunction(L, -1, nullptr);
  EXPECT_NE(second, first);
  lua_pushinteger(L, 3);
  // A number is not a function, so the answer is 0, which therefore means "no function".
  EXPECT_EQ(CPelLuaBridge::retainLuaFunction(L, -1, &count), 0);
  lua_settop(L, 0);

  // Two retains by stack index came before, so this one makes 3, and it takes three releases to
  // reach 0.
  EXPECT_EQ(CPelLuaBridge::retainLuaFunctionById(first), 3);
  EXPECT_EQ(CPelLuaBridge::retainLuaFunctionById(9999), 0);
  EXPECT_EQ(CPelLuaBridge::releaseLuaFunctionById(first), 2);
  EXPECT_EQ(CPelLuaBridge::releaseLuaFunctionById(first), 1);
  ASSERT_NE(CPelLuaBridge::pushLuaFunctionById(first), 0);
  EXPECT_TRUE(lua_isfunction(L, -1));
  lua_settop(L, 0);
  EXPECT_EQ(CPelLuaBridge::releaseLuaFunctionById(first), 0);
  // Once the count is 0 the id is gone: nothing is pushed, while second remains usable.
  EXPECT_EQ(CPelLuaBridge::pushLuaFunctionById(first), 0);
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_EQ(CPelLuaBridge::releaseLuaFunctionById(first), 0);
  EXPECT_NE(CPelLuaBridge::pushLuaFunctionById(second), 0);
  lua_settop(L, 0);
  delete PelLuaEngine::defaultEngine();
}

}  // namespace
