// Test helpers for the game session: payloads built field by field, the text form in which a
// script callback's arguments are compared, and a session whose callbacks run in the real Lua
// host through the generated bindings.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Network/NetPacket.h"

class CGameLogic;
struct lua_State;

namespace gametest {

class ProbeGameLogic;

// A payload written in wire order, little-endian.
class Bytes {
public:
  Bytes& u8(uint64_t v) { return put(v, 1); }
  Bytes& u16(uint64_t v) { return put(v, 2); }
  Bytes& u32(uint64_t v) { return put(v, 4); }
  Bytes& u64(uint64_t v) { return put(v, 8); }
  // A zero-terminated text.
  Bytes& text(const std::string& s);
  // A fixed field: the text, then zeros up to `width`.
  Bytes& field(const std::string& s, size_t width);
  Bytes& zeros(size_t n) { m_data.append(n, '\0'); return *this; }
  Bytes& raw(const std::string& s) { m_data += s; return *this; }
  Bytes& raw(const Bytes& b) { m_data += b.m_data; return *this; }
  // Byte 0xFF repeated.
  Bytes& ones(size_t n) { m_data.append(n, '\xff'); return *this; }
  Bytes& put(uint64_t v, int width);

  const std::string& str() const { return m_data; }
  size_t size() const { return m_data.size(); }
  Bytes cut(size_t n) const;
  std::string hex() const;

private:
  std::string m_data;
};

// A received packet of exactly the payload's length, as the connection builds it.
CNetPacket packetOf(uint16_t opcode, const std::string& payload);

// Expected script values in the recorder's text form.
std::string N(int64_t v);            // a number
std::string B(bool v);               // a boolean
std::string S(const std::string& s);  // a string
std::string A(std::initializer_list<std::string> items);  // an array
std::string A(const std::vector<std::string>& items);
using Entry = std::pair<std::string, std::string>;
std::string D(std::vector<Entry> entries);  // a dictionary (keys sorted as the recorder does)
std::string Call(const std::string& name, std::initializer_list<std::string> args = {});
// Lua source of a local function `ser(v)` that writes a script value in this text form.
extern const char kLuaValueWriter[];
// The script integer a 32-bit field arrives as.
inline int64_t I32(uint32_t v) { return static_cast<int32_t>(v); }

// A record laid out in the order of its fields: each field gets a distinct value (texts "t<n>")
// and the expected dictionary entry, so an offset or width the code gets wrong shows up as a
// wrong value under its key.
struct Layout {
  struct F {
    const char* key;
    int width;  // 1, 2, 4, 8 for integers; -N for a char[N] text; 0 for bytes skipped
    int count = 1;
  };
  static void build(std::initializer_list<F> fields, int firstValue, Bytes& payload,
                    std::vector<Entry>& expected);
};

// The callback names the session's receivers call; each gets a recorder.
const std::vector<std::string>& callbackNames();

// A game session driven through the Lua host: `gl` in Lua is the session object, every callback
// of callbackNames() appends its call in text form to `calls`.
class LuaSession {
public:
  LuaSession();
  ~LuaSession();
  CGameLogic& logic();
  lua_State* L() const;
  // Runs a chunk; "" or the error.
  std::string run(const std::string& code);
  // Hands a frame to the session as the connection does.
  void receive(uint16_t opcode, const std::string& payload);
  // The calls recorded since the last take, in order.
  std::vector<std::string> takeCalls();

  // Over a connection: the test frames the peer sent (the game logic drops that opcode), a
  // test frame to the peer, and ticking until `done` (false when the time runs out).
  std::deque<std::string>& reports();
  void sendTest(const std::string& text);
  bool tickUntil(const std::function<bool()>& done, double seconds = 10);

private:
  ProbeGameLogic* m_logic;
};

}  // namespace gametest
