// Demonstration of what the library does so far.
//   zor_demo                              the basics (settings, objects, log)
//   zor_demo --login HOST PORT SCRIPT     runs a Lua login script against an account server,
//                                         running frames (the game manager ticks the login
//                                         object the script made current), and prints what
//                                         the script noted
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <lua.hpp>
#include <tolua++.h>
#include "GameSource/GameLogic/LoginLogic.h"
#include "PelSpriptModule/PelLuaEngine.h"
#include "PelSpriptModule/PelLuaStack.h"
#include "config/ClientSettings.h"
#include "engine/Array.h"
#include "engine/Director.h"
#include "engine/ReleasePool.h"
#include "engine/StringObject.h"
#include "platform/android/OperationPlatform.h"
#include "support/Log.h"

namespace {

// Nothing is released by hand: the objects from create() are left to the pool, so list must not be
// used after the drain.
int basics() {
  std::printf("writable directory: %s\n", config::ClientSettings::writablePath().c_str());
  eng::Array* list = eng::Array::create();
  list->addObject(eng::StringObject::create("hello"));
  Dov::XLogInfo("demo: %u object(s) in the list", list->count());
  eng::ReleasePool::current().drain();
  return 0;
}

// Gives null when the script has no login object. The pointer is borrowed from Lua, so it is
// fetched again before each frame instead of being kept.
CLoginLogic* scriptLogin(lua_State* L) {
  lua_getglobal(L, "login");
  auto* logic = static_cast<CLoginLogic*>(tolua_tousertype(L, -1, nullptr));
  lua_pop(L, 1);
  return logic;
}

// Follows Lua's idea of truth: an unset global is false, but 0 and an empty text are true.
bool globalTrue(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  bool yes = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return yes;
}

// The globals host and port must be set before the script runs, since it may read them at once. A
// port that is not a number becomes 0.
int login(const char* host, const char* port, const char* script) {
  OperationPlatform::SetVersion("1.0.5");
  PelLuaEngine* engine = PelLuaEngine::create();
  if (!engine) {
    std::fprintf(stderr, "zor_demo: no Lua engine\n");
    return 1;
  }
  eng::ScriptEngineManager::shared()->setScriptEngine(engine);
  lua_State* L = engine->getLuaStack()->getLuaState();
  lua_pushstring(L, host);
  lua_setglobal(L, "host");
  lua_pushinteger(L, std::atoi(port));
  lua_setglobal(L, "port");
  if (engine->executeScriptFile(script) != 0) {
    std::fprintf(stderr, "zor_demo: %s did not run\n", script);
    return 1;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Ends when the script gives up its login object, sets done, or 20 seconds have passed; only
  // done counts as success.
  while (scriptLogin(L) && !globalTrue(L, "done") && std::chrono::steady_clock::now() < deadline) {
    eng::Director::shared()->stepFrame(1.0f / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  bool done = globalTrue(L, "done");
  lua_getglobal(L, "transcript");
  if (lua_istable(L, -1)) {
    // Lua arrays start at 1, and the first nil ends the list. Each pop puts the table back on top,
    // where index -1 expects it.
    for (int i = 1;; ++i) {
      lua_rawgeti(L, -1, i);
      if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        break;
      }
      std::printf("  login: %s\n", lua_tostring(L, -1));
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
  // finish is optional. It has to run while the engine is still installed, before the pool is
  // drained and the engine removed; L is not used after that.
  engine->executeString("if finish then finish() end");
  eng::ReleasePool::current().drain();
  eng::ScriptEngineManager::shared()->removeScriptEngine();
  std::printf(done ? "login finished: game-server token received\n" : "login did not finish\n");
  return done ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  int rc = basics();
  // Needs all three values after --login. Any other command line runs the basics alone and returns
  // their result.
  if (argc == 5 && std::strcmp(argv[1], "--login") == 0) rc = login(argv[2], argv[3], argv[4]);
  return rc;
}
