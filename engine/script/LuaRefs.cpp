#include "engine/script/LuaRefs.h"
#include <climits>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include <lua.hpp>
#include "engine/Object.h"
#include "engine/Log.h"

namespace eng {
namespace lua {

namespace {

// Registry tables, keyed by these addresses (no string lookups on every call): handler id ->
// function, object id -> tracked userdata.
const char kHandlers = 0;
const char kObjects = 0;

int g_lastHandler = 0;  // ids count up for the life of the process, across states

// Which object ids each open state tracks. Kept on the C++ side so that the destruction of an
// object that never reached a script costs no Lua work; guarded because objects also die on
// worker threads (those never reached a script either).
std::mutex g_trackMutex;
std::unordered_map<lua_State*, std::unordered_set<uint64_t>> g_tracked;

// Object ids key the table as numbers: exact up to 2^53, far beyond any process's count.
void getById(lua_State* L, uint64_t id) {
  lua_pushnumber(L, static_cast<lua_Number>(id));
  lua_rawget(L, -2);
}
// Stores the value on top under the id in the table at tableIndex (negative, value included).
void setById(lua_State* L, int tableIndex, uint64_t id) {
  lua_pushnumber(L, static_cast<lua_Number>(id));
  lua_insert(L, -2);
  lua_rawset(L, tableIndex - 1);
}

void pushTable(lua_State* L, const char* key) {
  lua_pushlightuserdata(L, const_cast<char*>(key));
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, const_cast<char*>(key));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
}

// Clears the userdata of an object id in the state: scripts keep the value, its pointer is null.
void detach(lua_State* L, uint64_t id) {
  if (!lua_checkstack(L, 3)) return;
  pushTable(L, &kObjects);
  getById(L, id);
  if (void* ud = lua_touserdata(L, -1)) *static_cast<void**>(ud) = nullptr;
  lua_pop(L, 1);
  lua_pushnil(L);
  setById(L, -2, id);
  lua_pop(L, 1);
}

void onObjectDestroyed(Object* object) {
  const uint64_t id = object->objectId();
  std::vector<lua_State*> states;
  {
    std::lock_guard<std::mutex> lock(g_trackMutex);
    for (auto& entry : g_tracked) {
      if (entry.second.erase(id)) states.push_back(entry.first);
    }
  }
  // Outside the lock: the Lua work may run finalizers that destroy further objects.
  for (lua_State* L : states) detach(L, id);
}

// True when the class registered under `derived` has `base` among its ancestors, by the binding
// layer's registry table "tolua_super" (mt -> {ancestor name = true}).
bool derivesFrom(lua_State* L, int derivedMt, const char* base) {
  lua_getfield(L, LUA_REGISTRYINDEX, "tolua_super");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  lua_pushvalue(L, derivedMt);
  lua_rawget(L, -2);
  bool found = false;
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, base);
    found = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
  }
  lua_pop(L, 2);
  return found;
}

// Replaces the userdata's metatable by the one at mtIndex when that class is more specific.
void narrow(lua_State* L, int udIndex, int mtIndex) {
  if (!lua_getmetatable(L, udIndex)) {
    lua_pushvalue(L, mtIndex);
    lua_setmetatable(L, udIndex);
    return;
  }
  const int oldMt = lua_gettop(L);
  if (!lua_rawequal(L, oldMt, mtIndex)) {
    lua_pushvalue(L, oldMt);
    lua_rawget(L, LUA_REGISTRYINDEX);  // the binding layer maps mt -> type name
    const char* oldName = lua_tostring(L, -1);
    if (oldName && derivesFrom(L, mtIndex, oldName)) {
      lua_pushvalue(L, mtIndex);
      lua_setmetatable(L, udIndex);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

}  // namespace

void openRefs(lua_State* L) {
  pushTable(L, &kHandlers);
  pushTable(L, &kObjects);
  lua_pop(L, 2);
  std::lock_guard<std::mutex> lock(g_trackMutex);
  g_tracked[L];
  Object::setDestroyObserver(&onObjectDestroyed);
}

void closeRefs(lua_State* L) {
  std::lock_guard<std::mutex> lock(g_trackMutex);
  g_tracked.erase(L);
}

int retainFunction(lua_State* L, int index) {
  if (!lua_isfunction(L, index)) return 0;
  if (g_lastHandler == INT_MAX) {
    eng::logError("script handler ids are used up");
    return 0;
  }
  index = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
  if (!lua_checkstack(L, 2)) return 0;
  const int handler = ++g_lastHandler;
  pushTable(L, &kHandlers);
  lua_pushvalue(L, index);
  lua_rawseti(L, -2, handler);
  lua_pop(L, 1);
  return handler;
}

bool pushFunction(lua_State* L, int handler) {
  if (handler <= 0 || !lua_checkstack(L, 2)) return false;
  pushTable(L, &kHandlers);
  lua_rawgeti(L, -1, handler);
  lua_remove(L, -2);
  if (lua_isfunction(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

void removeFunction(lua_State* L, int handler) {
  if (handler <= 0 || !lua_checkstack(L, 2)) return;
  pushTable(L, &kHandlers);
  lua_pushnil(L);
  lua_rawseti(L, -2, handler);
  lua_pop(L, 1);
}

size_t functionCount(lua_State* L) {
  size_t n = 0;
  if (!lua_checkstack(L, 3)) return 0;
  pushTable(L, &kHandlers);
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    ++n;
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return n;
}

bool pushObject(lua_State* L, Object* object, const char* typeName) {
  if (!lua_checkstack(L, 6)) return false;
  if (!object) {
    lua_pushnil(L);
    return true;
  }
  luaL_getmetatable(L, typeName);
  if (lua_isnil(L, -1)) {
    eng::logError("script type %s is not registered", typeName);
  }
  const int mt = lua_gettop(L);
  const uint64_t id = object->objectId();
  pushTable(L, &kObjects);
  getById(L, id);
  if (lua_isuserdata(L, -1)) {
    if (!lua_isnil(L, mt)) narrow(L, lua_gettop(L), mt);
  } else {
    lua_pop(L, 1);
    *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = object;
    if (!lua_isnil(L, mt)) {
      lua_pushvalue(L, mt);
      lua_setmetatable(L, -2);
    }
    // No peer table, as the binding layer's own pushes do.
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_setfenv(L, -2);
    lua_pushvalue(L, -1);
    setById(L, -3, id);
    std::lock_guard<std::mutex> lock(g_trackMutex);
    g_tracked[L].insert(id);
  }
  lua_replace(L, mt);
  lua_pop(L, 1);
  return true;
}

void removeObject(lua_State* L, Object* object) {
  if (!object) return;
  {
    std::lock_guard<std::mutex> lock(g_trackMutex);
    auto it = g_tracked.find(L);
    if (it == g_tracked.end() || !it->second.erase(object->objectId())) return;
  }
  detach(L, object->objectId());
}

bool isTracked(lua_State* L, const Object* object) {
  std::lock_guard<std::mutex> lock(g_trackMutex);
  auto it = g_tracked.find(L);
  return object && it != g_tracked.end() && it->second.count(object->objectId()) != 0;
}

}  // namespace lua
}  // namespace eng
