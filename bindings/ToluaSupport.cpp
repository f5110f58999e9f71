/*
 * Bridges script arguments to native code: Lua functions become integer handler ids that can be
 * dropped again, and engine objects are pushed under a type name.
 */
#include "bindings/ToluaSupport.h"
#include <cstdlib>
#include "engine/Object.h"
#include "engine/script/LuaRefs.h"

int tolua_isfunction(lua_State* L, int lo, int def, tolua_Error* err) {
  // Only a missing optional argument passes; an explicit nil still fails, reported as "value".
  if (def && lua_gettop(L) < std::abs(lo)) return 1;
  if (lua_isfunction(L, lo)) return 1;
  err->index = lo;
  err->array = 0;
  err->type = lua_isnil(L, lo) ? "value" : "LUA_FUNCTION";
  return 0;
}

LUA_FUNCTION tolua_tofunction(lua_State* L, int lo, int def) {
  if (lua_gettop(L) < std::abs(lo)) return def;
  return eng::lua::retainFunction(L, lo);
}

void zor_dropfunction(lua_State* L, LUA_FUNCTION handler) { eng::lua::removeFunction(L, handler); }

void zor_pushobject(lua_State* L, void* object, const char* type) {
  if (!eng::lua::pushObject(L, static_cast<eng::Object*>(object), type)) {
    luaL_error(L, "no room on the Lua stack for an object of %s", type);
  }
}
