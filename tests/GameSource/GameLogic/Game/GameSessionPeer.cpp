/*
 * Runs a loopback peer process and a Lua session against each other and turns the peer's reports
 * into frames a test can compare. The constructor gives both sides the same secrets, connects and
 * syncs. After that framesOf posts a request and sentFrames decodes what sync collected before its
 * marker. They share one report queue, and sync removes what it returns.
 */
#include "GameSource/GameLogic/Game/GameSessionPeer.h"
#include <gtest/gtest.h>
#include <algorithm>
#include "GameSource/GameLogic/Game/GameLogic.h"
#include "engine/MessageBox.h"
#include "fixtures/LoginPeer.h"
#include "fixtures/PeerProcess.h"

namespace gametest {

namespace {

std::string strip(const std::string& hex) {
  std::string out;
  for (char c : hex)
    if (c != ' ') out += c;
  return out;
}

}  // namespace

bool SentFrame::operator==(const SentFrame& other) const {
  return opcode == other.opcode && strip(hex) == strip(other.hex);
}

std::ostream& operator<<(std::ostream& os, const SentFrame& f) {
  return os << "{" << f.opcode << ", " << strip(f.hex) << "}";
}

std::ostream& operator<<(std::ostream& os, const RequestCase& c) { return os << c.name; }

void GameSessionPeer::expectSent(const RequestCase& c) {
  ASSERT_TRUE(connected());
  // The list of boxes keeps growing across tests, so only growth during this request counts.
  size_t boxes = eng::shownMessageBoxes().size();
  EXPECT_EQ(framesOf(c.request, c.args), c.sent);
  EXPECT_EQ(eng::shownMessageBoxes().size() > boxes, c.box);
}

GameSessionPeer::GameSessionPeer(const std::string& mode, const std::string& beforeConnect) {
  zortest::SharedSecrets secrets = zortest::SharedSecrets::random();
  secrets.install();
  m_keyHex = secrets.keyHex;
  m_salt = secrets.salt;
  m_peer = std::make_unique<zortest::PeerProcess>(
      "login_peer.py", std::map<std::string, std::string>{
                           {"ZOR_PEER_CIPHER_KEY", secrets.keyHex},
                           {"ZOR_PEER_CIPHER_SEED", secrets.seedHex},
                           {"ZOR_PEER_PASSWORD_SALT", secrets.salt},
                           {"ZOR_PEER_MODE", mode},
                       });
  m_session = std::make_unique<LuaSession>();
  // The session exists even without a peer, but m_connected stays false and expectSent stops
  // there.
  if (!m_peer->running()) return;
  // Runs after the session registered its recorders, so these callbacks replace them, and before
  // Connect, so they see its result.
  if (!beforeConnect.empty()) m_session->run(beforeConnect);
  m_session->run("gl:Connect('127.0.0.1', " + std::to_string(m_peer->port()) + ", 0)");
  m_connected = m_session->tickUntil([&] { return m_session->logic().IsValid(); });
  if (m_connected) sync();
}

GameSessionPeer::~GameSessionPeer() {
  // The client closes its socket while the peer is still there to see it.
  m_session.reset();
  m_peer.reset();
}

void GameSessionPeer::command(const std::string& text) { m_session->sendTest(text); }

void GameSessionPeer::peerSends(const std::vector<std::pair<uint16_t, std::string>>& frames) {
  std::string text = "send";
  // Opcode 13 with the number 5 becomes " 13:05000000".
  for (const auto& f : frames) text += " " + std::to_string(f.first) + ":" + Bytes().raw(f.second).hex();
  command(text);
}

bool GameSessionPeer::tickUntil(const std::function<bool()>& done, double seconds) {
  return m_session->tickUntil(done, seconds);
}

std::deque<std::string>& GameSessionPeer::reports() { return m_session->reports(); }

std::vector<std::string> GameSessionPeer::sync() {
  // The peer answers "sync" with an empty test frame after everything before it.
  command("sync");
  // A reference to the live queue, so the test below sees reports that arrive while ticking.
  std::deque<std::string>& r = reports();
  auto marked = [&] { return std::find(r.begin(), r.end(), "") != r.end(); };
  std::vector<std::string> before;
  if (!tickUntil(marked)) return before;
  while (!r.front().empty()) {
    before.push_back(r.front());
    r.pop_front();
  }
  // The marker goes too, or the next sync would stop at it at once.
  r.pop_front();
  return before;
}

std::vector<SentFrame> GameSessionPeer::framesOf(const std::string& request,
                                                 const std::string& luaArgs) {
  std::string error = m_session->run("post('" + request + "', " + luaArgs + ")");
  // No request expects opcode 0, so the comparison fails and prints the Lua message.
  if (!error.empty()) return {{0, "lua error: " + error}};
  return sentFrames();
}

std::vector<SentFrame> GameSessionPeer::sentFrames() {
  std::vector<SentFrame> frames;
  for (const std::string& report : sync()) {
    if (report.size() < 3 || report[0] != 'F') continue;
    // A report is 'F', the opcode's low and high byte, then the payload. The casts keep a byte of
    // 0x80 or more from turning negative.
    uint16_t opcode = static_cast<uint8_t>(report[1]) | static_cast<uint8_t>(report[2]) << 8;
    frames.push_back({opcode, Bytes().raw(report.substr(3)).hex()});
  }
  return frames;
}

}  // namespace gametest
