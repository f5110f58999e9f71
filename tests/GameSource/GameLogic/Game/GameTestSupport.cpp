/*
 * Gives the game tests their bytes, their expected text and a live session to compare them in.
 * Bytes and Layout build payloads, while N, S, A, D and Call write values the way the Lua recorder
 * does, so an expected call and a recorded one compare as plain strings. LuaSession puts a game
 * logic object into Lua as gl, registers a recorder for each callback name and hands over the
 * recorded calls through takeCalls. Test frames take another path, into a queue of their own.
 */
#include "GameSource/GameLogic/Game/GameTestSupport.h"
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <lua.hpp>
#include "GameSource/GameLogic/Game/GameLogic.h"
#include "PelSpriptModule/PelLuaEngine.h"
#include "PelSpriptModule/PelLuaStack.h"
#include "engine/ReleasePool.h"
#include "engine/ScriptEngineInterface.h"
#include "fixtures/LuaTestUtil.h"
#include "fixtures/TestBytes.h"

namespace gametest {

// Least significant byte first; bits above the width are dropped, so 70000 in two bytes becomes 70
// 11.
Bytes& Bytes::put(uint64_t v, int width) {
  for (int i = 0; i < width; ++i) m_data += static_cast<char>((v >> (8 * i)) & 0xFF);
  return *this;
}

Bytes& Bytes::text(const std::string& s) {
  m_data += s;
  m_data += '\0';
  return *this;
}

// Text as long as the field or longer fills it with no terminator; "abcd" in 3 bytes is just
// "abc".
Bytes& Bytes::field(const std::string& s, size_t width) {
  std::string f = s.substr(0, width);
  f.resize(width, '\0');
  m_data += f;
  return *this;
}

// A length past the end gives the whole data.
Bytes Bytes::cut(size_t n) const {
  Bytes b;
  b.m_data = m_data.substr(0, n);
  return b;
}

std::string Bytes::hex() const {
  return zortest::Hex(reinterpret_cast<const uint8_t*>(m_data.data()), m_data.size());
}

std::string N(int64_t v) { return std::to_string(v); }
std::string B(bool v) { return v ? "true" : "false"; }

// Control characters, quotes and backslashes as \ddd, like the recorder.
std::string S(const std::string& s) {
  std::string out = "\"";
  char buf[8];
  for (unsigned char c : s) {
    if (c < 32 || c == 127 || c == '"' || c == '\\') {
      // Three decimal digits, as Lua escapes them: a newline becomes \010. Reading the bytes as
      // unsigned keeps those from 0x80 up out of this branch.
      std::snprintf(buf, sizeof buf, "\\%03d", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string A(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
  return out + "]";
}

std::string A(std::initializer_list<std::string> items) {
  // The explicit vector picks the overload above; passing the items on as they are would call this
  // function again without end.
  return A(std::vector<std::string>(items));
}

std::string D(std::vector<Entry> entries) {
  // The recorder sorts its keys as well, so callers may list entries in any order.
  std::sort(entries.begin(), entries.end());
  std::string out = "{";
  for (size_t i = 0; i < entries.size(); ++i)
    out += (i ? "," : "") + entries[i].first + "=" + entries[i].second;
  return out + "}";
}

std::string Call(const std::string& name, std::initializer_list<std::string> args) {
  std::string out = name + "(";
  size_t i = 0;
  for (const std::string& a : args) out += (i++ ? "," : "") + a;
  return out + ")";
}

// Writes the payload and the expected entries from one field list. Values count up by one per
// item: from 5, a single 2-byte field and then two 1-byte items give 05 00 06 07, with 5 for the
// first key and [6,7] for the second. Each value must fit its width, since the payload drops high
// bytes and the expected text does not.
void Layout::build(std::initializer_list<F> fields, int firstValue, Bytes& payload,
                   std::vector<Entry>& expected) {
  int value = firstValue;
  for (const F& f : fields) {
    // Width 0 is padding: it uses up no value and no entry is expected for it.
    if (f.width == 0) {
      payload.zeros(f.count);
      continue;
    }
    std::vector<std::string> items;
    for (int i = 0; i < f.count; ++i, ++value) {
      // A negative width means a text field of that many bytes, so -32 holds "t5" and 30 zeros.
      if (f.width < 0) {
        std::string t = "t" + std::to_string(value);
        payload.field(t, static_cast<size_t>(-f.width));
        items.push_back(S(t));
      } else {
        payload.put(static_cast<uint64_t>(value), f.width);
        items.push_back(N(value));
      }
    }
    // A single item stands bare, any other count becomes an array, and a count of 0 gives [].
    expected.emplace_back(f.key, f.count == 1 ? items[0] : A(items));
  }
}

CNetPacket packetOf(uint16_t opcode, const std::string& payload) {
  CNetPacket packet(opcode, payload.size());
  if (!payload.empty()) packet.append(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
  return packet;
}

// A callback missing from this list gets no recorder, so its calls would not show up in takeCalls
// unless a test registers it.
const std::vector<std::string>& callbackNames() {
  static const std::vector<std::string> names = {
      "GSSystemNotifyMsg", "GSCheckResult", "GSCreatRole", "GSRoleResult",
      "GSRoleLoginServerReult", "GSCreatRoleReult", "GSRoleUserInfoReult", "GSCreatHero",
      "GSRoleGeneral", "GSCreatHeroReult", "GSStructureInfo", "GSItemSanpInfo", "GSItemDetails",
      "GSDeleteItem", "GSMoveTempToUserBagRes", "GSReceiveChat", "GSHearBeatCheck",
      "GSPlayerAttribute", "GSUnReadEmailCount", "GSRecvEmailInfo", "GSEmailAttachmentsResult",
      "GSSendEmailResult", "GSSendGuildEmailResult", "GSDeleteEmailResult",
      "GSGetActiveAwardResult", "GSFreshDailyTaskResult", "GSAcceptedDailyTaskResult",
      "GSCancelDailyTaskResult", "GSQuickFinishDailyTaskResult", "GSSyncDailyTask",
      "GSSignInResult", "GSClickedCardAwardResult", "GSSynCardAwardList", "GSSynTempData",
      "GSStageNPCScoreList", "GSRecvRegistration", "GSArenaRankList", "GSSynLogList",
      "GSArenaRankAward", "GSArenaPlayerInfo", "GSArenaPlayerInfoResult", "GSSetGuideMarkResult",
      "GSUserExpandInfo", "GSRemoveUserExpandInfo", "GSScienceList", "GSScienceLvUp",
      "GSFormationLvUp", "GSSellItemToShop", "OnNetworkConnect", "OnNetworkConnectResult",
      "OnClose",
  };
  return names;
}

// Arrays as [..], dictionaries as {k=v,..} with keys sorted, strings quoted with control
// characters, quotes and backslashes as \ddd.
const char kLuaValueWriter[] = R"(
local function ser(v)
  local t = type(v)
  if t == 'number' then
    if v == math.floor(v) and math.abs(v) < 2^63 then return string.format('%.0f', v) end
    return string.format('%.17g', v)
  elseif t == 'string' then
    return '"' .. v:gsub('[%c"\\]', function(c) return string.format('\\%03d', c:byte()) end) .. '"'
  elseif t == 'table' then
    local keys = {}
    for k in pairs(v) do keys[#keys + 1] = k end
    local parts = {}
    if #keys == #v then
      for i = 1, #v do parts[i] = ser(v[i]) end
      return '[' .. table.concat(parts, ',') .. ']'
    end
    table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
    for i, k in ipairs(keys) do parts[i] = tostring(k) .. '=' .. ser(v[k]) end
    return '{' .. table.concat(parts, ',') .. '}'
  end
  return tostring(v)
end
)";

namespace {

// The recorder: each call appends its name and arguments, written by `ser`.
const std::string kPrelude = std::string(kLuaValueWriter) + R"(
calls = {}
function record(name)
  return function(...)
    local parts = {}
    for i = 1, select('#', ...) do parts[i] = ser((select(i, ...))) end
    calls[#calls + 1] = name .. '(' .. table.concat(parts, ',') .. ')'
  end
end
-- Argument lists as the scripts build them.
function args(...)
  local l = LogicVariant:createArray()
  for _, add in ipairs({...}) do add(l) end
  return l
end
function int(v) return function(l) l:addVariantWithInt(v) end end
function str(v) return function(l) l:addVariantWithString(v) end end
function char(v) return function(l) l:addWithChar(v) end end
function u16(v) return function(l) l:addWithUint16(v) end end
function u32(v) return function(l) l:addWithUint32(v) end end
function u64(v) return function(l) l:addWithUint64(v) end end
function bool(v) return function(l) l:addVariantWithBool(v) end end
-- PostMethod consumes one reference: the script adds it first.
function post(name, l)
  if l then l:retain() end
  gl:PostMethod(name, l)
end
)";

// Marks test frames in both directions.
constexpr uint16_t kTestOpcode = 1111;

}  // namespace

// The session with a window on the peer's test frames, which the game logic itself drops.
class ProbeGameLogic : public CGameLogic {
public:
  std::deque<std::string> reports;
  void OnNetworkRecv(CNetPacket& packet) override {
    if (packet.GetOpcode() != kTestOpcode) return CGameLogic::OnNetworkRecv(packet);
    // An empty packet may have no contents, and a string must not be built from a null pointer.
    // The result is the empty report that sync looks for. Passing the size keeps zero bytes inside
    // binary reports.
    reports.emplace_back(packet.contents() ? reinterpret_cast<const char*>(packet.contents()) : "",
                         packet.size());
  }
  void sendTest(const std::string& text) {
    CNetPacket packet(kTestOpcode, text.size() + 1);
    packet << text.c_str();
    SendPacket(packet);
  }
};

// The order matters: gl has to exist before callbacks are registered on it, and the prelude has to
// define record first. The prelude also starts with a fresh calls table.
LuaSession::LuaSession() : m_logic(new ProbeGameLogic()) {
  PelLuaEngine* engine = PelLuaEngine::defaultEngine();
  eng::ScriptEngineManager::shared()->setScriptEngine(engine);
  engine->getLuaStack()->pushObject(m_logic, "CGameLogic");
  lua_setglobal(L(), "gl");
  std::string error = run(kPrelude);
  for (const std::string& name : callbackNames())
    if (error.empty()) error = run("gl:RegisterScriptMethod('" + name + "', record('" + name + "'))");
  if (!error.empty()) std::fprintf(stderr, "game test session: %s\n", error.c_str());
}

LuaSession::~LuaSession() {
  // The Lua name goes first, so no script can reach the object through gl while it is closed and
  // released.
  run("gl = nil");
  m_logic->CloseSocket();
  m_logic->release();
  eng::ReleasePool::current().drain();
}

CGameLogic& LuaSession::logic() { return *m_logic; }

lua_State* LuaSession::L() const {
  return PelLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

std::string LuaSession::run(const std::string& code) {
  std::string error = luatest::run(L(), code);
  // No frame loop runs here, so run, receive and tickUntil each drain the pool themselves.
  eng::ReleasePool::current().drain();
  return error;
}

void LuaSession::receive(uint16_t opcode, const std::string& payload) {
  CNetPacket packet = packetOf(opcode, payload);
  m_logic->OnNetworkRecv(packet);
  eng::ReleasePool::current().drain();
}

// Reads the global calls table from index 1 to the first entry that is not a string, then starts a
// new table, so each call is handed out once.
std::vector<std::string> LuaSession::takeCalls() {
  std::vector<std::string> out;
  lua_State* state = L();
  lua_getglobal(state, "calls");
  // The table is back on top of the stack at the start of each pass. If calls is no table the loop
  // is skipped, and the pop after it still balances the stack.
  for (int i = 1; lua_istable(state, -1); ++i) {
    lua_rawgeti(state, -1, i);
    if (!lua_isstring(state, -1)) {
      lua_pop(state, 1);
      break;
    }
    // Copied before the pop, because Lua may free the string once it leaves the stack.
    out.emplace_back(lua_tostring(state, -1));
    lua_pop(state, 1);
  }
  lua_pop(state, 1);
  luatest::run(state, "calls = {}");
  return out;
}

std::deque<std::string>& LuaSession::reports() { return m_logic->reports; }

void LuaSession::sendTest(const std::string& text) { m_logic->sendTest(text); }

bool LuaSession::tickUntil(const std::function<bool()>& done, double seconds) {
  // A steady clock, so a change of the system time neither shortens nor stretches the wait.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The condition is tested before the deadline, so one that already holds succeeds without a
  // tick, and the last tick still counts. It runs once per pass, so it may collect calls as it
  // goes.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    m_logic->update(0.001f);
    eng::ReleasePool::current().drain();
    // Leaves the peer process time to answer instead of spinning.
    usleep(500);
  }
  return true;
}

}  // namespace gametest
