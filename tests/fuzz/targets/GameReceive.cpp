// The game session's receive dispatch through the real Lua host: the input is a run of frames,
// each handed to the session as the connection hands it, every callback recorded by a Lua
// function. The seeds are the frames of the receive tests, alone and several in one input.
// GameReceive.flags turns the fuzzer's leak check after each input off: what the Lua state keeps
// sets it off every time (100 inputs a second instead of 3000); the sanitized replay test and
// the end of every run still check for leaks.
#include "GameSource/GameLogic/Game/GameFamilyCases.h"
#include "GameSource/GameLogic/Game/GameReceiveCases.h"
#include "GameSource/GameLogic/Game/GameTestSupport.h"
#include "fuzz/FuzzTarget.h"

namespace {

gametest::LuaSession& session() {
  // Kept for the whole process; the recorded calls are dropped after each input.
  static gametest::LuaSession* made = [] {
    gametest::installTestSecrets();
    auto* created = new gametest::LuaSession();
    gametest::registerFamilyCallbacks(*created);
    return created;
  }();
  return *made;
}

zorfuzz::Seeds seeds() {
  std::vector<gametest::RecvCase> cases = gametest::receiveCases();
  for (auto more : {gametest::instanceCases(), gametest::relationCases()})
    cases.insert(cases.end(), more.begin(), more.end());
  zorfuzz::Seeds out;
  std::string several;
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string one = zorfuzz::frame(cases[i].opcode, cases[i].payload);
    out.push_back(one);
    several += one;
    if (i % 4 == 3) {
      out.push_back(several);
      several.clear();
    }
  }
  return out;
}

void one(const uint8_t* data, size_t size) {
  gametest::LuaSession& s = session();
  zorfuzz::forEachFrame(data, size,
                        [&](uint16_t opcode, const std::string& payload) { s.receive(opcode, payload); });
  s.takeCalls();
}

}  // namespace

ZOR_FUZZ_TARGET(GameReceive, seeds, one)
