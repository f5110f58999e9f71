#include "engine/script/LuaRefs.h"
#include <climits>
#include <vector>
#include <lua.hpp>
#include "engine/Object.h"
#include "engine/script/BoundClasses.h"
#include "engine/Log.h"

namespace eng {
namespace lua {

namespace {

// Registry keys of the layer's tables (handler id -> function, object id -> tracked userdata),
// for a state reached by a coroutine of its own; an opened state finds them by reference.
const char kHandlers = 0;
const char kObjects = 0;

int g_lastHandler = 0;  // ids count up for the life of the process, across states

// The open states with their tables' registry references. Main thread only, as are the objects
// handed to scripts; an object that never reached a script dies without looking here.
struct OpenState {
  lua_State* L;
  int handlers;
  int objects;
};
std::vector<OpenState> g_states;

const OpenState* openState(lua_State* L) {
  for (const OpenState& s : g_states) {
    if (s.L == L) return &s;
  }
  return nullptr;
}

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

void pushTableByKey(lua_State* L, const char* key) {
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

void pushHandlers(lua_State* L) {
  if (const OpenState* s = openState(L)) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, s->handlers);
  } else {
    pushTableByKey(L, &kHandlers);
  }
}

void pushObjects(lua_State* L) {
  if (const OpenState* s = openState(L)) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, s->objects);
  } else {
    pushTableByKey(L, &kObjects);
  }
}

// Clears the userdata of an object id in the state: scripts keep the value, its pointer is null.
void detach(lua_State* L, uint64_t id) {
  if (!lua_checkstack(L, 3)) return;
  pushObjects(L);
  getById(L, id);
  if (void* ud = lua_touserdata(L, -1)) *static_cast<void**>(ud) = nullptr;
  const bool tracked = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (tracked) {
    lua_pushnil(L);
    setById(L, -2, id);
  }
  lua_pop(L, 1);
}

// Only objects marked when first pushed come here. By index: the Lua work may run finalizers
// that destroy further objects, or even close a state.
void onObjectDestroyed(Object* object) {
  const uint64_t id = object->objectId();
  for (size_t i = 0; i < g_states.size(); ++i) detach(g_states[i].L, id);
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
  closeRefs(L);  // a state opened again gets its references anew
  pushTableByKey(L, &kHandlers);
  const int handlers = luaL_ref(L, LUA_REGISTRYINDEX);
  pushTableByKey(L, &kObjects);
  const int objects = luaL_ref(L, LUA_REGISTRYINDEX);
  g_states.push_back({L, handlers, objects});
  Object::setDestroyObserver(&onObjectDestroyed);
}

void closeRefs(lua_State* L) {
  for (auto it = g_states.begin(); it != g_states.end(); ++it) {
    if (it->L == L) {
      g_states.erase(it);
      return;
    }
  }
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
  pushHandlers(L);
  lua_pushvalue(L, index);
  lua_rawseti(L, -2, handler);
  lua_pop(L, 1);
  return handler;
}

bool pushFunction(lua_State* L, int handler) {
  if (handler <= 0 || !lua_checkstack(L, 2)) return false;
  pushHandlers(L);
  lua_rawgeti(L, -1, handler);
  lua_replace(L, -2);
  if (lua_isfunction(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

void removeFunction(lua_State* L, int handler) {
  if (handler <= 0 || !lua_checkstack(L, 2)) return;
  pushHandlers(L);
  lua_pushnil(L);
  lua_rawseti(L, -2, handler);
  lua_pop(L, 1);
}

size_t functionCount(lua_State* L) {
  size_t n = 0;
  if (!lua_checkstack(L, 3)) return 0;
  pushHandlers(L);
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
  // The object's own class when the scripts know it: they call its methods without a cast.
  const char* bound = boundClassName(*object);
  bool found = false;
  if (bound) {
    luaL_getmetatable(L, bound);
    found = lua_istable(L, -1);
    if (!found) lua_pop(L, 1);
  }
  if (!found) {
    luaL_getmetatable(L, typeName);
    if (lua_isnil(L, -1)) eng::logError("script type %s is not registered", typeName);
  }
  const int mt = lua_gettop(L);
  const uint64_t id = object->objectId();
  pushObjects(L);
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
    object->markScriptTracked();
  }
  lua_replace(L, mt);
  lua_pop(L, 1);
  return true;
}

void removeObject(lua_State* L, Object* object) {
  if (object && object->isScriptTracked()) detach(L, object->objectId());
}

bool isTracked(lua_State* L, const Object* object) {
  if (!object || !object->isScriptTracked() || !lua_checkstack(L, 3)) return false;
  pushObjects(L);
  getById(L, object->objectId());
  const bool tracked = lua_isuserdata(L, -1) != 0;
  lua_pop(L, 2);
  return tracked;
}

}  // namespace lua
}  // namespace eng
