// Native-to-script calls through the Lua host against the bare Lua C API doing the same work.
//   Path1PackedVariant4: callScriptMethod-style call with four values packed into a variant
//     (uint8, uint32, float, text), flattened into four arguments; packing and the release of
//     the packed elements are counted, as callers pay them.
//   Path1PrebuiltVariant4: the same with the variant packed once, outside the loop.
//   Path2Dictionary10: a reply-style call with one dictionary of ten keys built as the reply
//     handlers build it and pushed as a table.
//   Bare*: the same shapes straight through the C API (function from the registry, pushes,
//     lua_pcall), the floor the host's overhead is measured against.
#include <benchmark/benchmark.h>
#include <string>
#include <vector>
#include <lua.hpp>
#include "PelSpriptModule/PelLuaEngine.h"
#include "PelSpriptModule/PelLuaStack.h"
#include "engine/ReleasePool.h"
#include "engine/script/LuaRefs.h"

namespace {

const char* const kKeys[10] = {"id", "name", "level", "exp", "gold", "x", "y", "state", "title", "guild"};

struct Host {
  Host() {
    engine = PelLuaEngine::create();
    eng::ScriptEngineManager::shared()->setScriptEngine(engine);
    L = engine->getLuaStack()->getLuaState();
    luaL_loadstring(L, "return function(a, b, c, d) sum = (sum or 0) + 1 end");
    lua_call(L, 0, 1);
    handler = eng::lua::retainFunction(L, -1);
    lua_pushvalue(L, -1);
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_settop(L, 0);
  }
  ~Host() { eng::ScriptEngineManager::shared()->removeScriptEngine(); }
  PelLuaEngine* engine;
  lua_State* L;
  int handler;
  int ref;
};

Host& host() {
  static Host h;
  return h;
}

void Path1PackedVariant4(benchmark::State& state) {
  Host& h = host();
  for (auto _ : state) {
    h.engine->executeFunction(h.handler, static_cast<unsigned char>(3), 70000u, 1.5f, "name");
    eng::ReleasePool::current().drain();
  }
  state.SetItemsProcessed(state.iterations());
}

// The same call with the variant packed once: what the host itself adds over the C API.
void Path1PrebuiltVariant4(benchmark::State& state) {
  Host& h = host();
  ScriptVariant args = ScriptVariant::create(static_cast<unsigned char>(3), 70000u, 1.5f, "name");
  for (auto _ : state) h.engine->executeFunction(h.handler, args);
  state.SetItemsProcessed(state.iterations());
  eng::ReleasePool::current().drain();
}

void BarePositional4(benchmark::State& state) {
  Host& h = host();
  for (auto _ : state) {
    lua_rawgeti(h.L, LUA_REGISTRYINDEX, h.ref);
    lua_pushinteger(h.L, 3);
    lua_pushinteger(h.L, 70000);
    lua_pushnumber(h.L, 1.5f);
    lua_pushstring(h.L, "name");
    lua_pcall(h.L, 4, 1, 0);
    lua_settop(h.L, 0);
  }
  state.SetItemsProcessed(state.iterations());
}

void Path2Dictionary10(benchmark::State& state) {
  Host& h = host();
  for (auto _ : state) {
    CPelLuaValueDict row;
    for (int i = 0; i < 10; ++i) {
      row[kKeys[i]] = i % 3 == 1 ? CPelLuaValue::stringValue("text") : CPelLuaValue::intValue(i);
    }
    std::vector<CPelLuaValue> values;
    values.push_back(CPelLuaValue::dictValue(std::move(row)));
    h.engine->executeFunction(h.handler, values);
  }
  state.SetItemsProcessed(state.iterations());
}

void BareTable10(benchmark::State& state) {
  Host& h = host();
  for (auto _ : state) {
    lua_rawgeti(h.L, LUA_REGISTRYINDEX, h.ref);
    lua_newtable(h.L);
    for (int i = 0; i < 10; ++i) {
      lua_pushstring(h.L, kKeys[i]);
      if (i % 3 == 1) {
        lua_pushstring(h.L, "text");
      } else {
        lua_pushinteger(h.L, i);
      }
      lua_rawset(h.L, -3);
    }
    lua_pcall(h.L, 1, 1, 0);
    lua_settop(h.L, 0);
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(Path1PackedVariant4);
BENCHMARK(Path1PrebuiltVariant4);
BENCHMARK(BarePositional4);
BENCHMARK(Path2Dictionary10);
BENCHMARK(BareTable10);
