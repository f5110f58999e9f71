// The table of server messages and the script calls each must make, shared by the receive
// tests and the robustness sweeps.
#pragma once
#include <ostream>
#include <string>
#include <vector>
#include <cstdint>

namespace gametest {

struct RecvCase {
  std::string name;
  uint16_t opcode;
  std::string payload;
  std::vector<std::string> calls;  // empty: the frame is dropped
  bool logsFault = false;          // the message is handled but its fault is logged
};

inline std::ostream& operator<<(std::ostream& os, const RecvCase& c) { return os << c.name; }

std::vector<RecvCase> receiveCases();

class LuaSession;
// Hands the case's frame to the session; checks the calls it made and the fault it logged.
void expectReceived(LuaSession& session, const RecvCase& c);

// The shared values the check-code row was computed with; put them into the settings first.
constexpr char kTestCipherKeyHex[] = "00112233445566778899aabbccddeea5";
constexpr char kTestPasswordSalt[] = "Salt0123456789abcdefghijklm";
void installTestSecrets();

}  // namespace gametest
