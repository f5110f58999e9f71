// A game session connected to the loopback peer (tests/peers/login_peer.py) over 127.0.0.1,
// with the scripts' side in the Lua host. The peer deciphers what the client sends with its own
// cipher and can report each frame back, play a small part of the game server, or send frames
// it is told to.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>
#include "GameSource/GameLogic/Game/GameTestSupport.h"

namespace zortest {
class PeerProcess;
}

namespace gametest {

struct SentFrame {
  uint16_t opcode;
  std::string hex;  // spaces are ignored when comparing
  bool operator==(const SentFrame& other) const;
};
std::ostream& operator<<(std::ostream& os, const SentFrame& f);

// One request posted from Lua and the frames it must put on the wire.
struct RequestCase {
  std::string name;
  std::string request;
  std::string args;  // a Lua expression; "nil" posts without a list
  std::vector<SentFrame> sent;
  bool box = false;  // whether the assertion box shows
};
std::ostream& operator<<(std::ostream& os, const RequestCase& c);

class GameSessionPeer {
public:
  // Starts the peer in the given mode ("report" or "game"), runs `beforeConnect` in Lua (to
  // register callbacks of its own) and connects the session.
  explicit GameSessionPeer(const std::string& mode = "report",
                           const std::string& beforeConnect = "");
  ~GameSessionPeer();

  bool connected() const { return m_connected; }
  const std::string& keyHex() const { return m_keyHex; }
  const std::string& salt() const { return m_salt; }
  LuaSession& session() { return *m_session; }

  // Posts the request from Lua (`luaArgs` is a Lua expression for the list, "nil" for none),
  // then a marker; the frames the peer received before the marker.
  std::vector<SentFrame> framesOf(const std::string& request, const std::string& luaArgs);
  // The frames the peer received since the last sync (report mode).
  std::vector<SentFrame> sentFrames();
  // A test command to the peer.
  void command(const std::string& text);
  // Frames the peer sends at once, in one write.
  void peerSends(const std::vector<std::pair<uint16_t, std::string>>& frames);
  // Ticks the session until `done` or the time runs out; false on time-out.
  bool tickUntil(const std::function<bool()>& done, double seconds = 10);
  // The peer's reports (test frames) received so far.
  std::deque<std::string>& reports();
  // Waits for the peer's answer to "sync"; the reports before it.
  std::vector<std::string> sync();

  // Posts the case's request and checks the frames sent and the box.
  void expectSent(const RequestCase& c);

private:
  std::string m_keyHex, m_salt;
  std::unique_ptr<zortest::PeerProcess> m_peer;
  std::unique_ptr<LuaSession> m_session;
  bool m_connected = false;
};

}  // namespace gametest
