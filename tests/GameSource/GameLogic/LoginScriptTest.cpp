// The login end to end as a Lua script runs it (login_flow.lua), through the generated
// bindings and the real Lua engine, against the independent loopback account server. The
// script makes its login object the game manager's current logic handler; the director's
// frames alone tick it.
#include <gtest/gtest.h>
#include <chrono>
#include <string>
#include <thread>
#include <lua.hpp>
#include <tolua++.h>
#include "GameSource/GameLogic/LoginLogic.h"
#include "GameSource/GameLogic/LogicVariant.h"
#include "GameSource/GameScheme/GameManager.h"
#include "androidhost/AndroidLog.h"
#include "config/ClientSettings.h"
#include "engine/Director.h"
#include "engine/ReleasePool.h"
#include "fixtures/LoginPeer.h"
#include "fixtures/LuaTestUtil.h"
#include "fixtures/SpyLuaEngine.h"
#include "fixtures/TempDir.h"
#include "platform/android/OperationPlatform.h"

namespace {

class LoginScript : public zortest::LoginPeerTest {
protected:
  void SetUp() override {
    LoginPeerTest::SetUp();
    engine = zortest::SpyLuaEngine::install();
    ASSERT_NE(engine, nullptr);
    L = engine->state();
    OperationPlatform::SetVersion("1.0.5");
  }
  void TearDown() override {
    eng::ReleasePool::current().drain();
    zortest::SpyLuaEngine::uninstall();
    LoginPeerTest::TearDown();
  }
  // The login object the script keeps in its global `login`.
  CLoginLogic* scriptLogin() {
    lua_getglobal(L, "login");
    auto* logic = static_cast<CLoginLogic*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    return logic;
  }
  bool runFrames(const std::string& untilExpr, int ms = 10000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (luatest::eval(L, untilExpr) != "true") {
      if (std::chrono::steady_clock::now() > deadline) return false;
      eng::Director::shared()->stepFrame(1.0f / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  zortest::SpyLuaEngine* engine = nullptr;
  lua_State* L = nullptr;
};

TEST_F(LoginScript, GuestAndUserAccountsLogOnAndGetTheGameServerToken) {
  luatest::run(L, "host = '127.0.0.1'; port = " + std::to_string(peerPort()));
  std::string script = zortest::readFile(std::string(ZOR_TEST_SOURCE_DIR) + "/GameSource/GameLogic/login_flow.lua");
  ASSERT_FALSE(script.empty());
  ASSERT_EQ(luatest::run(L, script), "");
  ASSERT_TRUE(runFrames("done")) << luatest::eval(L, "transcript");

  std::vector<std::string> expected = {
      "connecting 127.0.0.1",  // from inside Connect
      "connect call true",
      "connected 0",
      "unknown account",
      "guest 0 guest true",
      "proof guest 0",
      "account 2 3 4 -1 6 9007199254740992 8",  // a uint32 of 2^31 or more arrives negative
      "servers",
      "server 1 Azure Ridge 127.0.0.1:7001 4 1 300 2 0",
      "server 2 Iron Vale 127.0.0.1:7002 4 2 150 0 1",
      "server 3 Ember Coast 127.0.0.1:7003 4 1 999 5 0",
      "servers end",
      "registered 0",
      "proof user 0",
      "account 2 3 4 -1 6 9007199254740992 8",
      "servers",
      "server 1 Azure Ridge 127.0.0.1:7001 4 1 300 2 0",
      "server 2 Iron Vale 127.0.0.1:7002 4 2 150 0 1",
      "server 3 Ember Coast 127.0.0.1:7003 4 1 999 5 0",
      "servers end",
      "role 2 true 7 3 12 1 Herohero01",
      "token 2 true -294967296 0102030405060708",
  };
  ASSERT_EQ(luatest::eval(L, "#transcript"), std::to_string(expected.size())) << luatest::eval(L, "transcript");
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(luatest::eval(L, "transcript[" + std::to_string(i + 1) + "]"), expected[i]);

  CLoginLogic* logic = scriptLogin();
  ASSERT_NE(logic, nullptr);
  EXPECT_EQ(CGameManager::shread()->getCurrLogicHandle(), logic);
  logic->retain();  // probe
  ASSERT_EQ(luatest::run(L, "finish()"), "");
  eng::Director::shared()->stepFrame(1.0f / 60);  // the closed socket is reported once
  EXPECT_EQ(luatest::eval(L, "transcript[#transcript]"), "closed");
  const std::string closedOnce = luatest::eval(L, "#transcript");

  // Switched away, the manager closes it (the script's "OnClose" runs) and gives it back.
  CGameManager::shread()->runLogic(new CLogicHandler(Logic_Update));
  eng::Director::shared()->stepFrame(1.0f / 60);
  EXPECT_EQ(luatest::eval(L, "#transcript"), std::to_string(std::stoi(closedOnce) + 1));
  EXPECT_EQ(logic->retainCount(), 1u);
  logic->release();
}

TEST_F(LoginScript, ConnectWithoutTheSharedKeyIsRefusedToTheScript) {
  config::ClientSettings::unset(config::kConnectionCipherKey);
  ASSERT_EQ(luatest::run(L, "login = CLoginLogic:create(); ok = login:Connect('127.0.0.1', " +
                                std::to_string(peerPort()) + ", 0); valid = login:IsValid()"),
            "");
  EXPECT_EQ(luatest::eval(L, "ok"), "false");
  EXPECT_EQ(luatest::eval(L, "valid"), "false");
  EXPECT_EQ(luatest::run(L, "login:release(); login = nil"), "");
}

// PostMethod consumes one reference of the list. A script that forgets to retain() it first
// leaves the list to the release pool alone: the post must not release it as well (the pool
// would release freed memory at the frame's end, or a block reused by another variant).
TEST_F(LoginScript, AListPostedWithoutRetainIsReleasedOnceByThePool) {
  androidhost::clearLogLines();
  for (const char* logic : {"CLoginLogic", "CGameLogic"}) {
    ASSERT_EQ(luatest::run(L, std::string("logic = ") + logic + R"(:create()
        logic:PostMethod('PostMethod_NoSuchRequest', LogicVariant:createArray())
        local forgotten = LogicVariant:createArray()
        forgotten:addVariantWithInt(1)
        logic:PostMethod('PostMethod_NoSuchRequest', forgotten)
        kept = LogicVariant:createWithInt(5)
        kept:retain()
        followed = LogicVariant:createArray()
        followed:retain()
        logic:PostMethod('PostMethod_NoSuchRequest', followed))"), "") << logic;
    lua_getglobal(L, "followed");
    auto* followed = static_cast<LogicVariant*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    ASSERT_NE(followed, nullptr);
    EXPECT_EQ(followed->retainCount(), 1u) << logic;  // the script's reference was consumed
    eng::ReleasePool::current().drain();
    eng::ReleasePool::current().drain();
    EXPECT_EQ(luatest::eval(L, "kept:getInt()"), "5") << logic;
    EXPECT_EQ(luatest::run(L, "kept:release() kept = nil followed = nil logic:release() logic = nil"), "");
  }
  size_t warned = 0;
  for (const auto& line : androidhost::recentLogLines())
    warned += line.text.find("the argument list was not retained") != std::string::npos;
  EXPECT_EQ(warned, 1u);
}

}  // namespace
