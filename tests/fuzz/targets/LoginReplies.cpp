// The account server's replies: the input is a run of frames handed to the login logic as the
// connection hands them, with every callback a Lua function of the real host that writes its
// arguments out.
#include <lua.hpp>
#include "GameSource/GameLogic/Game/GameTestSupport.h"
#include "GameSource/GameLogic/LoginLogic.h"
#include "Network/Opcodes.h"
#include "PelSpriptModule/PelLuaEngine.h"
#include "PelSpriptModule/PelLuaStack.h"
#include "engine/ReleasePool.h"
#include "fixtures/LuaTestUtil.h"
#include "fuzz/FuzzTarget.h"

namespace {

using gametest::Bytes;
using zorfuzz::frame;

// Replays account-server frames against one login object that lives as long as the process. The
// first input sets up the script engine, a Lua function and the callbacks bound to it; later
// inputs reuse them, so an input meets whatever state earlier ones left in the logic. Each frame
// becomes a packet, is handled, and is followed by a drain of the release pool.
enum : uint16_t { ZOR_ACCOUNT_OPCODES(ZOR_OPCODE_ENUMERATOR) };

// Made once per process and kept: the scripts' handlers stay registered across inputs.
CLoginLogic* session() {
  // The initialiser runs on the first call; later calls return the stored pointer.
  static CLoginLogic* logic = [] {
    PelLuaEngine* engine = PelLuaEngine::defaultEngine();
    eng::ScriptEngineManager::shared()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();
    // select('#', ...) counts nil arguments too, and the extra parentheses cut select's result to
    // one value, so ser gets one argument at a time. The writer's text comes first in the same
    // chunk.
    luatest::run(L, std::string(gametest::kLuaValueWriter) +
                        "function keep(...) for i = 1, select('#', ...) do last = ser((select(i, ...))) end end");
    CLoginLogic* made = CLoginLogic::create();
    for (const char* name :
         {CLoginLogic::ScriptMethod_RegisterGuestAccountResult, CLoginLogic::ScriptMethod_RegisterAccountResult,
          CLoginLogic::ScriptMethod_AuthLogonChallenge, CLoginLogic::ScriptMethod_AuthLogonProof,
          CLoginLogic::ScriptMethod_addAccountInfo, CLoginLogic::ScriptMethod_SynchroSerListBegin,
          CLoginLogic::ScriptMethod_addServerItem, CLoginLogic::ScriptMethod_SynchroSerListEnd,
          CLoginLogic::ScriptMethod_addAccountRoleInfo, CLoginLogic::ScriptMethod_LoginGameServerResult})
      made->RegisterScriptMethod(name, luatest::handler(L, "keep"));
    return made;
  }();
  return logic;
}

zorfuzz::Seeds seeds() {
  Bytes server = Bytes().field("S1", 32).field("Host", 32).u16(1).u16(2).u16(3).u16(4).u16(5).u16(6);
  // Seeds with several frames exercise replies that follow one another. In the two server-list
  // frames the third u16 equals the number of server records after it, 2 and then 1.
  return {
      frame(CMD_C2A2C_CREATE_GUEST_ACCOUNT, Bytes().field("guest", 32).field("pw", 64).u64(9).u32(0).str()),
      frame(CMD_C2A2C_CREATE_USER_ACCOUNT, Bytes().u8(1).u64(5).str()) +
          frame(CMD_C2A2C_AUTH_LOGON_CHALLENGE, Bytes().u64(0).str()) +
          frame(CMD_C2A2C_AUTH_LOGON_CHALLENGE, Bytes().u64(77).str()) +
          frame(CMD_C2A2C_AUTH_LOGON_PROOF, Bytes().u8(0).str()),
      frame(CMD_A2C_SYN_ACCOUNT_INFO, Bytes().u32(1).u32(2).u32(3).u32(4).u32(5).u32(0).u64(6).u64(7).u64(8).str()),
      frame(CMD_C2A2C_QUERY_SERVER_LIST, Bytes().u16(2).u16(1).u16(2).raw(server).raw(server).str()) +
          frame(CMD_C2A2C_QUERY_SERVER_LIST, Bytes().u16(2).u16(2).u16(1).raw(server).str()),
      frame(CMD_C2A2W2A2C_QUERY_SERVER_USER_INFO,
            Bytes().u16(3).u32(4).u8(1).u32(7).u16(1).u16(2).u16(3).u16(4).text("Hero").str()) +
          frame(CMD_C2A2W2A2C_QUERY_LOGIN_WORLDSERVER, Bytes().u16(3).u32(1).u32(2).u64(0x0102030405).str()),
  };
}

void one(const uint8_t* data, size_t size) {
  CLoginLogic* logic = session();
  zorfuzz::forEachFrame(data, size, [&](uint16_t opcode, const std::string& payload) {
    CNetPacket packet = gametest::packetOf(opcode, payload);
    logic->OnNetworkRecv(packet);
    // Drained after each frame, not once per input, so pooled objects do not pile up over a long
    // run of frames.
    eng::ReleasePool::current().drain();
  });
}

}  // namespace

ZOR_FUZZ_TARGET(LoginReplies, seeds, one)
