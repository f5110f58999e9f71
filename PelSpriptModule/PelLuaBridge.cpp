/*
 * Keeps counted references to Lua functions in two registry tables, created when first needed.
 * Retaining a function finds or assigns its id and raises the count; the release that brings the
 * count to zero removes both entries, so the registry no longer keeps the function alive. The
 * by-id methods work on the default engine's state, so an id resolves there only if the state
 * given to retainLuaFunction shares its registry, as coroutines do.
 */
#include "PelSpriptModule/PelLuaBridge.h"
#include <lua.hpp>
#include "PelSpriptModule/PelLuaEngine.h"
#include "PelSpriptModule/PelLuaStack.h"

// Raised before use, so the first id is 1 and 0 stays free to mean no function.
int CPelLuaBridge::s_newFunctionId = 0;

namespace {

const char kFunctionIds[] = "lua_bridge_function_id";
const char kRetainCounts[] = "lua_bridge_function_id_retain";

// Pushes the registry table of the name, creating it when missing.
void pushTable(lua_State* L, const char* name) {
  lua_getfield(L, LUA_REGISTRYINDEX, name);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    // lua_setfield pops what it stores, so a copy is stored and the table itself stays for the
    // caller.
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, name);
  }
}

// The retain count of the id (0 for none); leaves the stack as it was.
int countOf(lua_State* L, int id) {
  pushTable(L, kRetainCounts);
  lua_rawgeti(L, -1, id);
  const int count = lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : 0;
  lua_pop(L, 2);
  return count;
}

void setCount(lua_State* L, int id, int count) {
  pushTable(L, kRetainCounts);
  if (count > 0) {
    lua_pushinteger(L, count);
  } else {
    // Storing nil deletes the entry, which is why a missing count reads as 0.
    lua_pushnil(L);
  }
  lua_rawseti(L, -2, id);
  lua_pop(L, 1);
}

// Finds the function of the id: pushes the function-to-id table and the function (true), or
// pushes nothing (false).
bool findFunction(lua_State* L, int id) {
  pushTable(L, kFunctionIds);
  lua_pushnil(L);
  // The table is keyed by function, so a lookup by id walks it entry by entry.
  while (lua_next(L, -2)) {
    if (lua_isnumber(L, -1) && lua_tointeger(L, -1) == id) {
      // Dropping the value leaves the key on top, and the key is the function itself.
      lua_pop(L, 1);
      return true;
    }
    // The key has to stay, since lua_next continues from it.
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return false;
}

}  // namespace

CPelLuaStack* CPelLuaBridge::getStack() { return PelLuaEngine::defaultEngine()->getLuaStack(); }

lua_State* CPelLuaBridge::state() {
  CPelLuaStack* stack = getStack();
  return stack ? stack->getLuaState() : nullptr;
}

int CPelLuaBridge::pushLuaFunctionById(int functionId) {
  lua_State* L = state();
  if (!L || !lua_checkstack(L, 4) || !findFunction(L, functionId)) return 0;
  lua_remove(L, -2);
  return 1;
}

int CPelLuaBridge::retainLuaFunction(lua_State* L, int functionIndex, int* retainCountReturn) {
  if (!L || !lua_isfunction(L, functionIndex) || !lua_checkstack(L, 4)) return 0;
  // The pushes below shift relative indices, so they are made absolute first: with 3 values on the
  // stack, -1 becomes 3 - 1 + 1 = 3. Pseudo-indices do not move and are kept.
  if (functionIndex < 0 && functionIndex > LUA_REGISTRYINDEX) functionIndex = lua_gettop(L) + functionIndex + 1;
  pushTable(L, kFunctionIds);
  lua_pushvalue(L, functionIndex);
  lua_rawget(L, -2);
  int id = lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : 0;
  lua_pop(L, 1);
  if (id == 0) {
    id = ++s_newFunctionId;
    lua_pushvalue(L, functionIndex);
    lua_pushinteger(L, id);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
  const int count = countOf(L, id) + 1;
  setCount(L, id, count);
  if (retainCountReturn) *retainCountReturn = count;
  return id;
}

int CPelLuaBridge::retainLuaFunctionById(int functionId) {
  lua_State* L = state();
  if (!L || !lua_checkstack(L, 4)) return 0;
  const int count = countOf(L, functionId);
  if (count == 0) return 0;
  setCount(L, functionId, count + 1);
  return count + 1;
}

int CPelLuaBridge::releaseLuaFunctionById(int functionId) {
  lua_State* L = state();
  if (!L || !lua_checkstack(L, 4)) return 0;
  const int count = countOf(L, functionId);
  if (count >= 2) {
    setCount(L, functionId, count - 1);
    return count - 1;
  }
  if (count == 1) {
    setCount(L, functionId, 0);
    if (findFunction(L, functionId)) {
      // The found function serves as the key: lua_rawset takes it and the nil, leaving the table
      // to pop.
      lua_pushnil(L);
      lua_rawset(L, -3);
      lua_pop(L, 1);
    }
  }
  return 0;
}
