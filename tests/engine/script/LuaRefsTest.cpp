// The handler-reference layer on a bare Lua state: handler ids and tracked objects.
#include <gtest/gtest.h>
#include <lua.hpp>
#include "engine/StringObject.h"
#include "engine/script/LuaRefs.h"

namespace {

class LuaRefs : public ::testing::Test {
protected:
  void SetUp() override {
    L = luaL_newstate();
    eng::lua::openRefs(L);
  }
  void TearDown() override {
    eng::lua::closeRefs(L);
    lua_close(L);
  }
  int newFunction() {
    luaL_loadstring(L, "return 1");
    const int id = eng::lua::retainFunction(L, -1);
    lua_pop(L, 1);
    return id;
  }
  lua_State* L = nullptr;
};

TEST_F(LuaRefs, HandlerIdsArePositiveAndNeverReused) {
  const int a = newFunction();
  const int b = newFunction();
  EXPECT_GT(a, 0);
  EXPECT_GT(b, a);
  eng::lua::removeFunction(L, a);
  EXPECT_FALSE(eng::lua::pushFunction(L, a));
  EXPECT_EQ(lua_gettop(L), 0);
  const int c = newFunction();
  EXPECT_GT(c, b);
  ASSERT_TRUE(eng::lua::pushFunction(L, b));
  EXPECT_TRUE(lua_isfunction(L, -1));
  lua_pop(L, 1);
  EXPECT_EQ(eng::lua::functionCount(L), 2u);

  // The same function handed over twice gets two ids; each is removed on its own.
  luaL_loadstring(L, "return 2");
  const int d = eng::lua::retainFunction(L, -1);
  const int e = eng::lua::retainFunction(L, -1);
  lua_pop(L, 1);
  EXPECT_NE(d, e);
  eng::lua::removeFunction(L, d);
  EXPECT_TRUE(eng::lua::pushFunction(L, e));
  lua_pop(L, 1);
}

TEST_F(LuaRefs, OnlyFunctionsGetIds) {
  lua_pushinteger(L, 5);
  lua_newtable(L);
  EXPECT_EQ(eng::lua::retainFunction(L, -2), 0);
  EXPECT_EQ(eng::lua::retainFunction(L, -1), 0);
  EXPECT_EQ(eng::lua::retainFunction(L, 10), 0);
  lua_settop(L, 0);
  for (int bad : {0, -3}) EXPECT_FALSE(eng::lua::pushFunction(L, bad));
  eng::lua::removeFunction(L, 0);
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaRefs, OneScriptValuePerObjectUntilItIsDestroyed) {
  auto* object = new eng::StringObject("tracked");
  ASSERT_TRUE(eng::lua::pushObject(L, object, eng::lua::kObjectType));
  ASSERT_TRUE(eng::lua::pushObject(L, object, eng::lua::kObjectType));
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  EXPECT_EQ(*static_cast<void**>(lua_touserdata(L, -1)), object);
  EXPECT_EQ(object->retainCount(), 1u);  // pushing does not keep the object
  EXPECT_TRUE(eng::lua::isTracked(L, object));

  object->release();
  EXPECT_EQ(*static_cast<void**>(lua_touserdata(L, -1)), nullptr);
  lua_settop(L, 0);

  // A later object (maybe at the same address) gets a value of its own.
  auto* next = new eng::StringObject("next");
  eng::lua::pushObject(L, next, eng::lua::kObjectType);
  EXPECT_EQ(*static_cast<void**>(lua_touserdata(L, -1)), next);
  lua_settop(L, 0);
  eng::lua::removeObject(L, next);
  EXPECT_FALSE(eng::lua::isTracked(L, next));
  next->release();

  EXPECT_TRUE(eng::lua::pushObject(L, nullptr, eng::lua::kObjectType));
  EXPECT_TRUE(lua_isnil(L, -1));
}

// Ids go on past 32 bits (a long session gets there): an object made after that is never
// handed out as an earlier live one whose id shares the low 32 bits.
TEST_F(LuaRefs, IdsBeyondThirtyTwoBitsStayDistinct) {
  auto* early = new eng::StringObject("early");
  ASSERT_TRUE(eng::lua::pushObject(L, early, eng::lua::kObjectType));
  for (uint64_t step : {uint64_t{1} << 31, uint64_t{1} << 32}) {
    eng::Object::setNextObjectIdForTesting(early->objectId() + step);
    auto* late = new eng::StringObject("late");
    EXPECT_EQ(late->objectId(), early->objectId() + step);
    ASSERT_TRUE(eng::lua::pushObject(L, late, eng::lua::kObjectType));
    EXPECT_EQ(*static_cast<void**>(lua_touserdata(L, -1)), late) << step;
    EXPECT_FALSE(lua_rawequal(L, -1, -2));
    lua_pop(L, 1);
    late->release();
    EXPECT_EQ(*static_cast<void**>(lua_touserdata(L, -1)), early) << step;
  }
  early->release();
  EXPECT_EQ(*static_cast<void**>(lua_touserdata(L, -1)), nullptr);
}

TEST(LuaRefsClosed, ObjectsOutliveAClosedState) {
  lua_State* L = luaL_newstate();
  eng::lua::openRefs(L);
  auto* object = new eng::StringObject("outlives");
  eng::lua::pushObject(L, object, eng::lua::kObjectType);
  eng::lua::closeRefs(L);
  lua_close(L);
  object->release();  // must not reach the closed state (the sanitizers watch this)
}

}  // namespace
