/*
 * Keeps a table from callback names to script handler ids and calls script functions through it.
 * The variant path turns a name into an id and ends in the overload that takes an id, which passes
 * one packed variant to the current engine; the value path hands its list to the Lua engine
 * directly. The table owns its ids: each is given back when another id replaces it or when the
 * object is destroyed.
 */
#include "GameSource/GameLogic/LogicHandler.h"
#include "PelSpriptModule/PelLuaEngine.h"
#include "engine/ReleasePool.h"
#include "engine/ScriptEngineInterface.h"
#include "support/ScriptVariant.h"
#include "support/Log.h"

const char* const CLogicHandler::ScriptMethod_OnEnter = "OnEnter";
const char* const CLogicHandler::ScriptMethod_OnClose = "OnClose";

namespace {

eng::ScriptEngineInterface* currentEngine() { return eng::ScriptEngineManager::shared()->getScriptEngine(); }

}  // namespace

CLogicHandler::CLogicHandler(LogicNode type) : m_type(type) {}

CLogicHandler::~CLogicHandler() {
  std::map<std::string, int> methods;
  // Emptying the member first means that a lookup made while the handlers are released finds 0,
  // not an id already given back.
  methods.swap(m_scriptMethods);
  for (const auto& entry : methods) eng::ScriptEngineManager::releaseHandler(entry.second);
}

void CLogicHandler::update(float) {}

void CLogicHandler::PostMethod(const char*, LogicVariant*) {}

void CLogicHandler::releasePostedList(const char* name, LogicVariant* args) {
  if (!args) return;
  // Each pending pool entry will take one reference later. With a retain count of 1 and 1 pending,
  // none is left to release here; with 2 and 1, the extra one is the poster's.
  if (args->retainCount() <= eng::ReleasePool::current().pendingCountOf(args)) {
    static bool logged = false;
    if (!logged) {
      logged = true;
      Dov::XLogError("PostMethod %s: the argument list was not retained; PostMethod consumes one "
                     "reference, so retain() the list before posting it", name ? name : "(null)");
    }
    return;
  }
  args->release();
}

bool CLogicHandler::InitLogic() { return true; }

void CLogicHandler::OnEnter() { callScriptMethod(ScriptMethod_OnEnter); }

void CLogicHandler::OnClose() { callScriptMethod(ScriptMethod_OnClose); }

void CLogicHandler::RegisterScriptMethod(const char* name, int handler) {
  if (!name) {  // the scripts' nil: stored nowhere, so nobody else would give it back
    eng::ScriptEngineManager::releaseHandler(handler);
    return;
  }
  auto it = m_scriptMethods.find(name);
  if (it != m_scriptMethods.end()) {
    const int old = it->second;
    it->second = handler;
    // Registering the same id again must not release it, because the table still holds it.
    if (old != handler) eng::ScriptEngineManager::releaseHandler(old);
    return;
  }
  m_scriptMethods.emplace(name, handler);
}

int CLogicHandler::getScriptMethod(const char* name) const {
  if (!name) return 0;
  auto it = m_scriptMethods.find(name);
  return it == m_scriptMethods.end() ? 0 : it->second;
}

ScriptVariant CLogicHandler::callScriptMethod(const char* name) { return callScriptMethod(name, ScriptVariant()); }

ScriptVariant CLogicHandler::callScriptMethod(const char* name, ScriptVariant args) {
  return callScriptMethod(getScriptMethod(name), args);
}

ScriptVariant CLogicHandler::callScriptMethod(int handler, ScriptVariant args) {
  if (handler == 0) return ScriptVariant();
  eng::ScriptEngineInterface* engine = currentEngine();
  if (!engine) return ScriptVariant();
  return engine->executeFunction(handler, args);
}

void CLogicHandler::callLuaScriptMethod(const char* name, const std::vector<CPelLuaValue>& values) {
  // The overload for value lists is called on PelLuaEngine, so with no engine, or one of another
  // type, the cast gives null and the call is dropped.
  auto* engine = dynamic_cast<PelLuaEngine*>(currentEngine());
  if (!engine) return;
  engine->executeFunction(getScriptMethod(name), values);
}
