// Game-server replies decoded and delivered to a Lua callback, per second, for three shapes: a
// scalar result (two typed values), one 48-key hero record, and a page of 100 item snapshots.
#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <string>
#include "GameSource/GameLogic/Game/GameLogic.h"
#include "PelSpriptModule/PelLuaEngine.h"
#include "PelSpriptModule/PelLuaStack.h"
#include "engine/ReleasePool.h"
#include "engine/ScriptEngineInterface.h"
#include "engine/script/LuaRefs.h"

namespace {

// The low `width` bytes of v, lowest first, as the payloads below are laid out: le(400, 4) gives
// 90 01 00 00. Widths up to 8 make sense.
std::string le(uint64_t v, int width) {
  std::string out;
  for (int i = 0; i < width; ++i) out += static_cast<char>(v >> (8 * i));
  return out;
}

// Lua host and game logic with a counting callback for each of three replies. It is built once and
// shared, so the handlers are registered a single time.
struct Session {
  Session() {
    PelLuaEngine* engine = PelLuaEngine::defaultEngine();
    eng::ScriptEngineManager::shared()->setScriptEngine(engine);
    L = engine->getLuaStack()->getLuaState();
    logic = CGameLogic::create();
    luaL_dostring(L, "received = 0");
    for (const char* name : {"GSGetActiveAwardResult", "GSRoleGeneral", "GSItemSanpInfo"}) {
      // The chunk leaves its function on top of the stack, where retainFunction() takes it from;
      // the stack is then cleared for the next name.
      luaL_dostring(L, "return function(a) received = received + 1 end");
      logic->RegisterScriptMethod(name, eng::lua::retainFunction(L, -1));
      lua_settop(L, 0);
    }
  }
  ~Session() { logic->release(); }

  void run(benchmark::State& state, uint16_t opcode, const std::string& payload) {
    for (auto _ : state) {
      // A fresh packet each round, so that no delivery depends on what an earlier one left behind.
      // Building it and copying the payload in are therefore part of the time.
      CNetPacket packet(opcode, payload.size());
      packet.append(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
      logic->OnNetworkRecv(packet);
      // Drained each round, so that objects left to the pool do not pile up over the run and their
      // release is counted.
      eng::ReleasePool::current().drain();
    }
    state.SetItemsProcessed(state.iterations());
  }

  lua_State* L;
  CGameLogic* logic;
};

Session& session() {
  static Session s;
  return s;
}

void ScalarResult(benchmark::State& state) {
  session().run(state, 120, le(1, 1) + le(400, 4));
}

void HeroRecord(benchmark::State& state) {
  std::string hero;
  // 154 bytes counting up from 0; the values mean nothing, only the length and the decoding work
  // matter.
  for (int i = 0; i < 154; ++i) hero += static_cast<char>(i);
  session().run(state, 21, hero);
}

void HundredItems(benchmark::State& state) {
  // Five bytes come before the items, with the count of 100 written once in two bytes and once in
  // one. The items add 100 times 26 bytes, 2,605 in all.
  std::string payload = le(100, 2) + le(1, 1) + le(1, 1) + le(100, 1);
  for (int item = 0; item < 100; ++item)
    for (int i = 0; i < 26; ++i) payload += static_cast<char>(item + i);
  session().run(state, 30, payload);
}

}  // namespace

BENCHMARK(ScalarResult);
BENCHMARK(HeroRecord);
BENCHMARK(HundredItems);
