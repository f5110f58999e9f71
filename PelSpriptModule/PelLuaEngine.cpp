/*
 * Carries engine events into Lua. An event method reads the handler id from its object, returns 0
 * before pushing anything if there is none, then pushes the arguments in the order the script
 * receives them and goes through callHandler, which also puts the stack height back. Running
 * strings, files and global functions is forwarded to the CPelLuaStack under the same height
 * guard. The engine holds one reference to that stack, taken in init() and dropped in the
 * destructor, and the other methods use it untested, so init() has to succeed first.
 */
#include "PelSpriptModule/PelLuaEngine.h"
#include <lua.hpp>
#include "PelSpriptModule/PelLuaStack.h"
#include "engine/ActionInstant.h"
#include "engine/Layer.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"
#include "engine/script/LuaRefs.h"
#include "support/Log.h"

// create() does not set this, so an engine made there does not become the default.
PelLuaEngine* PelLuaEngine::m_defaultEngine = nullptr;

namespace {

const char kNodeType[] = "eng::Node";
const char kMenuItemType[] = "eng::MenuItem";

// Null for a kind outside 0 to 3, which the touch methods treat as nothing to call.
const char* touchKindName(int kind) {
  static const char* const kNames[] = {"began", "moved", "ended", "cancelled"};
  return kind >= 0 && kind <= 3 ? kNames[kind] : nullptr;
}

int layerHandler(eng::Layer* layer) {
  const eng::ScriptTouchHandlerEntry* entry = layer ? layer->getScriptTouchHandlerEntry() : nullptr;
  return entry ? entry->handler : 0;
}

}  // namespace

// Built on first request; once that engine is deleted, the next request builds another.
PelLuaEngine* PelLuaEngine::defaultEngine() {
  if (!m_defaultEngine) {
    m_defaultEngine = new PelLuaEngine;
    m_defaultEngine->init();
  }
  return m_defaultEngine;
}

PelLuaEngine* PelLuaEngine::create() {
  PelLuaEngine* engine = new PelLuaEngine;
  if (!engine->init()) {
    // The destructor also releases a stack that init() had already retained before failing.
    delete engine;
    return nullptr;
  }
  return engine;
}

PelLuaEngine::~PelLuaEngine() {
  if (m_stack) m_stack->release();
  m_stack = nullptr;
  // Deleting an engine other than the default must leave the default in place.
  if (m_defaultEngine == this) m_defaultEngine = nullptr;
}

bool PelLuaEngine::init() {
  m_stack = CPelLuaStack::create();
  if (!m_stack) return false;
  m_stack->retain();
  return m_stack->getLuaState() != nullptr;
}

void PelLuaEngine::removeScriptObject(eng::Object* object) { m_stack->removeScriptObject(object); }
void PelLuaEngine::removeScriptHandler(int handler) { m_stack->removeScriptHandler(handler); }
void PelLuaEngine::addSearchPath(const char* dir) { m_stack->addSearchPath(dir); }
void PelLuaEngine::addLuaLoader(lua_CFunction loader) { m_stack->addLuaLoader(loader); }

namespace {
// Puts the stack back to its height at entry: a call made from inside a binding must leave the
// binding's own arguments where they were.
class StackRestore {
public:
  // `below` counts arguments already pushed for the call, so the saved height is the one beneath
  // them: with 5 values on the stack and 2 of them arguments, m_top is 3.
  explicit StackRestore(lua_State* L, int below = 0) : m_state(L), m_top(lua_gettop(L) - below) {}
  ~StackRestore() { lua_settop(m_state, m_top); }
  // A copy would reset the height a second time, at a moment of its own.
  StackRestore(const StackRestore&) = delete;
  StackRestore& operator=(const StackRestore&) = delete;

private:
  lua_State* m_state;
  int m_top;
};
}  // namespace

int PelLuaEngine::executeString(const char* code) {
  // The return value is computed before this guard is destroyed, so the result is taken before the
  // stack is cut back.
  StackRestore restore(m_stack->getLuaState());
  return m_stack->executeString(code);
}
int PelLuaEngine::executeScriptFile(const char* path) {
  StackRestore restore(m_stack->getLuaState());
  return m_stack->executeScriptFile(path);
}
int PelLuaEngine::executeGlobalFunction(const char* name) {
  StackRestore restore(m_stack->getLuaState());
  return m_stack->executeGlobalFunction(name);
}
int PelLuaEngine::executeScriptWithResource(const char* path) {
  StackRestore restore(m_stack->getLuaState());
  return m_stack->executeScriptWithResource(path);
}

// The caller must have pushed exactly numArgs values; they are gone afterwards, along with
// anything the call left behind.
int PelLuaEngine::callHandler(int handler, int numArgs) {
  StackRestore restore(m_stack->getLuaState(), numArgs);
  return m_stack->executeFunctionByHandler(handler, numArgs);
}

int PelLuaEngine::executeNodeEvent(eng::Node* node, int kind) {
  // Indexed by kind, so kind 2 reaches the script as "enterTransitionFinish".
  static const char* const kNames[] = {"enter", "exit", "enterTransitionFinish", "exitTransitionStart"};
  const int handler = node ? node->getScriptHandler() : 0;
  if (!handler || kind < 0 || kind > 3) return 0;
  m_stack->pushString(kNames[kind]);
  m_stack->pushObject(node, kNodeType);
  return callHandler(handler, 2);
}

int PelLuaEngine::executeMenuItemEvent(eng::MenuItem* item) {
  const int handler = item ? item->getScriptTapHandler() : 0;
  if (!handler) return 0;
  m_stack->pushInt(item->getTag());
  m_stack->pushObject(item, kMenuItemType);
  return callHandler(handler, 2);
}

int PelLuaEngine::executeNotificationEvent(eng::NotificationCenter* center, const char* name) {
  const int handler = center ? center->getScriptHandler() : 0;
  if (!handler) return 0;
  m_stack->pushString(name ? name : "");
  return callHandler(handler, 1);
}

int PelLuaEngine::executeCallFuncActionEvent(eng::Action* action, eng::Object* target) {
  // Another kind of action casts to null and counts as having no handler.
  auto* call = dynamic_cast<eng::CallFunc*>(action);
  const int handler = call ? call->getScriptHandler() : 0;
  if (!handler) return 0;
  // Without a target the handler is called with no arguments at all, not with a nil.
  if (!target) return callHandler(handler, 0);
  // Only a node may be handed over as one: the scripts would call node methods on it.
  m_stack->pushObject(target, dynamic_cast<eng::Node*>(target) ? kNodeType : eng::lua::kObjectType);
  return callHandler(handler, 1);
}

int PelLuaEngine::executeSchedule(eng::Timer* timer, float delta, eng::Node*) {
  const int handler = timer ? timer->getScriptHandler() : 0;
  if (!handler) return 0;
  m_stack->pushFloat(delta);
  return callHandler(handler, 1);
}

int PelLuaEngine::executeLayerTouchesEvent(eng::Layer* layer, int kind, eng::TouchSet* touches) {
  const int handler = layerHandler(layer);
  const char* name = touchKindName(kind);
  if (!handler || !name || !touches) return 0;
  lua_State* L = m_stack->getLuaState();
  // Direct Lua pushes do not grow the stack, so room for the name, the table and a coordinate is
  // secured before the first of them.
  if (!lua_checkstack(L, 6)) return 0;
  m_stack->pushString(name);
  lua_newtable(L);
  int index = 0;
  // Coordinates go in flat, x before y: touches at (10, 20) and (30, 40) give {10, 20, 30, 40}, so
  // touch n sits at 2n - 1 and 2n. An empty set still calls the handler, with an empty table.
  for (eng::Touch* touch : *touches) {
    const eng::Point p = touch->getLocation();
    lua_pushnumber(L, p.x);
    lua_rawseti(L, -2, ++index);
    lua_pushnumber(L, p.y);
    lua_rawseti(L, -2, ++index);
  }
  return callHandler(handler, 2);
}

int PelLuaEngine::executeLayerTouchEvent(eng::Layer* layer, int kind, eng::Touch* touch) {
  const int handler = layerHandler(layer);
  const char* name = touchKindName(kind);
  if (!handler || !name || !touch) return 0;
  // A single touch arrives as three plain arguments, name, x and y, rather than in a table.
  const eng::Point p = touch->getLocation();
  m_stack->pushString(name);
  m_stack->pushFloat(p.x);
  m_stack->pushFloat(p.y);
  return callHandler(handler, 3);
}

// The script's result is not passed on: a call that was made gives back a default ScriptVariant,
// and handler 0 one built from 0.
ScriptVariant PelLuaEngine::executeFunction(int handler, const ScriptVariant& args) {
  if (handler == 0) return ScriptVariant(0);
  m_stack->executeVariantByHandler(handler, args);
  return ScriptVariant();
}

void PelLuaEngine::executeFunction(int handler, const std::vector<CPelLuaValue>& values) {
  lua_State* L = m_stack->getLuaState();
  // The values, the function and a message handler (Lua grants about 8000 slots in all).
  if (values.size() > 8000 || !lua_checkstack(L, static_cast<int>(values.size()) + 4)) {
    Dov::XLogError("script call refused: %zu values do not fit the Lua stack", values.size());
    return;
  }
  // Needed for the early return in the loop: if the third value is refused, the two already pushed
  // are removed. After callHandler the height is already back, and this guard changes nothing.
  StackRestore restore(L);
  for (const CPelLuaValue& value : values) {
    if (!m_stack->pushLuaValue(value)) {
      Dov::XLogError("script call refused: a value does not fit the Lua stack");
      return;
    }
  }
  callHandler(handler, static_cast<int>(values.size()));
}
