// The session over a real connection to the loopback peer playing the game server: keying on
// connect, the entry messages (the check reply with its code, the role record that asks for the
// hero list before its callback) and hostile frames that leave the connection usable.
#include <gtest/gtest.h>
#include <zlib.h>
#include "GameSource/GameLogic/Game/GameLogic.h"
#include "GameSource/GameLogic/Game/GameReceiveCases.h"
#include "GameSource/GameLogic/Game/GameSessionPeer.h"
#include "androidhost/AndroidLog.h"
#include "fixtures/Loopback.h"
#include "fixtures/TestBytes.h"

using namespace gametest;

namespace {

// The peer's fixed values in its check reply and role record (tests/peers/login_peer.py).
constexpr uint32_t kPeerD = 0x11223344, kPeerE = 0x55667788, kPeerRoleId = 4242;

// The check code computed here with zlib alone, from the values the peer shares.
int32_t expectedCheck(const GameSessionPeer& peer, uint32_t d, uint32_t e) {
  std::string bytes = Bytes().u32(d).u32(e).str();
  std::vector<uint8_t> key = zortest::FromHex(peer.keyHex());
  bytes.append(key.begin(), key.end());
  bytes += peer.salt();
  bytes += '\0';
  return static_cast<int32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Collects the calls (leaving out the connect-started one, whose port varies) until one starts
// with `prefix`.
bool hasCall(LuaSession& s, std::vector<std::string>& seen, const std::string& prefix) {
  for (const std::string& c : s.takeCalls())
    if (c.compare(0, 17, "OnNetworkConnect(") != 0) seen.push_back(c);
  for (const std::string& c : seen)
    if (c.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

TEST(GameSession, KeysTheCipherBeforeTheConnectCallback) {
  // The first request leaves from inside the callback; the peer can only answer it when it
  // was enciphered with the freshly keyed stream.
  GameSessionPeer peer("game", R"(
    gl:RegisterScriptMethod('OnNetworkConnectResult', function(r)
      record('OnNetworkConnectResult')(r)
      post('PostMethod_HeartbeatCheck', args(int(77)))
    end))");
  ASSERT_TRUE(peer.connected());
  std::vector<std::string> seen;
  EXPECT_TRUE(peer.tickUntil([&] { return hasCall(peer.session(), seen, "GSHearBeatCheck"); }));
  EXPECT_EQ(seen, (std::vector<std::string>{Call("OnNetworkConnectResult", {N(0)}),
                                            Call("GSHearBeatCheck", {N(77)})}));
}

TEST(GameSession, FailedConnectOnlyReportsIt) {
  int port = zortest::unusedLoopbackPort();
  ASSERT_GT(port, 0);
  GameSessionPeer peer("game");
  LuaSession& s = peer.session();
  s.takeCalls();
  s.run("gl:Connect('127.0.0.1', " + std::to_string(port) + ", 0)");
  std::vector<std::string> seen;
  EXPECT_TRUE(s.tickUntil([&] { return hasCall(s, seen, "OnNetworkConnectResult"); }));
  EXPECT_EQ(seen.back(), Call("OnNetworkConnectResult", {N(1)}));
  EXPECT_FALSE(s.logic().IsValid());
}

TEST(GameSession, EntersTheGameServer) {
  GameSessionPeer peer("game", R"(
    gl:RegisterScriptMethod('GSRoleUserInfoReult', function(role)
      record('GSRoleUserInfoReult')({ID = role.ID, Name = role.Name})
      post('PostMethod_HeartbeatCheck', args(int(5)))
    end))");
  ASSERT_TRUE(peer.connected());
  LuaSession& s = peer.session();
  std::vector<std::string> seen;
  s.run("post('PostMethod_GameServerCheck', args(int(7), str('0102030405060708')))");
  ASSERT_TRUE(s.tickUntil([&] { return hasCall(s, seen, "GSCheckResult"); }));
  EXPECT_EQ(seen.back(), Call("GSCheckResult", {N(1), N(expectedCheck(peer, kPeerD, kPeerE)), N(7),
                                                N(kPeerE), S("0102030405060708")}));

  seen.clear();
  s.run("post('PostMethod_RoleLoginServer', args(int(7), int(1), str('token')))");
  ASSERT_TRUE(s.tickUntil([&] { return hasCall(s, seen, "GSHearBeatCheck"); }));
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0], Call("GSRoleLoginServerReult", {N(0)}));
  EXPECT_EQ(seen[1], Call("GSRoleUserInfoReult",
                          {D({{"ID", N(kPeerRoleId)}, {"Name", S("Hero")}})}));
  // The hero list came back for the role id the client sent with opcode 19.
  EXPECT_NE(seen[2].find("GSRoleGeneral([{"), std::string::npos) << seen[2];
  EXPECT_NE(seen[2].find("OwnerId=" + std::to_string(kPeerRoleId)), std::string::npos) << seen[2];
  EXPECT_EQ(seen[3], Call("GSHearBeatCheck", {N(5)}));

  // Opcode 19 left before the callback that posted the heartbeat.
  peer.command("order");
  std::vector<std::string> reports = peer.sync();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), "O14,16,19,13");
}

TEST(GameSession, HostileFramesLeaveTheConnectionInStep) {
  androidhost::setLogEcho(false);
  GameSessionPeer peer("game");
  ASSERT_TRUE(peer.connected());
  LuaSession& s = peer.session();
  std::vector<std::pair<uint16_t, std::string>> frames;
  for (const RecvCase& c : receiveCases()) {
    frames.emplace_back(c.opcode, c.payload.substr(0, c.payload.size() / 2));
    frames.emplace_back(c.opcode, std::string(c.payload.size() + 3, '\xff'));
    if (frames.size() >= 40) {
      peer.peerSends(frames);
      frames.clear();
    }
  }
  peer.peerSends(frames);
  peer.sync();
  s.takeCalls();
  s.run("post('PostMethod_HeartbeatCheck', args(int(99)))");
  std::vector<std::string> seen;
  EXPECT_TRUE(s.tickUntil([&] { return hasCall(s, seen, "GSHearBeatCheck(99)"); }));
  EXPECT_TRUE(s.logic().IsValid());
  androidhost::setLogEcho(true);
}

}  // namespace
