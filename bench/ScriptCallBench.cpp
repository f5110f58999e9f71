// Native-to-script calls through the Lua host, each against its floor: the bare Lua C API doing
// the same call (function from the registry, pushes, lua_pcall) in the same run, in alternating
// blocks so that a noisy machine slows both alike. Time is ours per block of 64 calls; the
// counters give ours and the floor per call (`ours_ns`, `floor_ns`) and `x_floor`, ours/floor.
//   PackedVariant4: callScriptMethod-style call with four values packed into a variant (uint8,
//     uint32, float, text), flattened into four arguments; packing and the release of the packed
//     elements are counted, as callers pay them.
//   PreparedVariant4: the same with the variant packed once, outside the loop.
//   Dictionary10: a reply-style call with one dictionary of ten keys built as the reply handlers
//     build it and pushed as a table.
#include <benchmark/benchmark.h>
#include <chrono>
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

// Runs ours and the floor in alternating blocks and reports both per call.
template <class Ours, class Floor>
void againstFloor(benchmark::State& state, Ours ours, Floor floor) {
  using Clock = std::chrono::steady_clock;
  constexpr int kBlock = 64;
  std::chrono::duration<double> oursTime{0}, floorTime{0};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kBlock; ++i) ours();
    const auto t1 = Clock::now();
    for (int i = 0; i < kBlock; ++i) floor();
    const auto t2 = Clock::now();
    oursTime += t1 - t0;
    floorTime += t2 - t1;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const double calls = static_cast<double>(state.iterations()) * kBlock;
  state.SetItemsProcessed(static_cast<int64_t>(calls));
  state.counters["ours_ns"] = oursTime.count() * 1e9 / calls;
  state.counters["floor_ns"] = floorTime.count() * 1e9 / calls;
  state.counters["x_floor"] = oursTime.count() / floorTime.count();
}

void barePositional4(Host& h) {
  lua_rawgeti(h.L, LUA_REGISTRYINDEX, h.ref);
  lua_pushinteger(h.L, 3);
  lua_pushinteger(h.L, 70000);
  lua_pushnumber(h.L, 1.5f);
  lua_pushstring(h.L, "name");
  lua_pcall(h.L, 4, 1, 0);
  lua_settop(h.L, 0);
}

void PackedVariant4(benchmark::State& state) {
  Host& h = host();
  againstFloor(
      state,
      [&] {
        h.engine->executeFunction(h.handler, static_cast<unsigned char>(3), 70000u, 1.5f, "name");
        eng::ReleasePool::current().drain();
      },
      [&] { barePositional4(h); });
}

// The same call with the variant packed once: what the host itself adds over the C API.
void PreparedVariant4(benchmark::State& state) {
  Host& h = host();
  ScriptVariant args = ScriptVariant::create(static_cast<unsigned char>(3), 70000u, 1.5f, "name");
  againstFloor(state, [&] { h.engine->executeFunction(h.handler, args); }, [&] { barePositional4(h); });
  eng::ReleasePool::current().drain();
}

void Dictionary10(benchmark::State& state) {
  Host& h = host();
  againstFloor(
      state,
      [&] {
        CPelLuaValueDict row;
        for (int i = 0; i < 10; ++i) {
          row[kKeys[i]] = i % 3 == 1 ? CPelLuaValue::stringValue("text") : CPelLuaValue::intValue(i);
        }
        std::vector<CPelLuaValue> values;
        values.push_back(CPelLuaValue::dictValue(std::move(row)));
        h.engine->executeFunction(h.handler, values);
      },
      [&] {
        lua_rawgeti(h.L, LUA_REGISTRYINDEX, h.ref);
        lua_createtable(h.L, 0, 10);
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
      });
}

}  // namespace

BENCHMARK(PackedVariant4)->UseManualTime();
BENCHMARK(PreparedVariant4)->UseManualTime();
BENCHMARK(Dictionary10)->UseManualTime();
