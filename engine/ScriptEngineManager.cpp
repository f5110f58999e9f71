/*
 * Keeps one script engine for the whole process, owns it, and passes released handler ids back to
 * it, doing nothing while no engine is installed.
 */
#include "engine/ScriptEngineInterface.h"

namespace eng {

ScriptEngineManager* ScriptEngineManager::shared() {
  static ScriptEngineManager manager;
  return &manager;
}

void ScriptEngineManager::setScriptEngine(ScriptEngineInterface* engine) {
  // Setting the current engine again must return here, or the next step would delete the very
  // object being installed.
  if (engine == m_engine) return;
  removeScriptEngine();
  m_engine = engine;
}

void ScriptEngineManager::removeScriptEngine() {
  // Cleared before the delete: the engine's destructor may still look for itself here.
  ScriptEngineInterface* old = m_engine;
  m_engine = nullptr;
  delete old;
}

int ScriptEngineManager::currentScriptType() {
  ScriptEngineInterface* e = shared()->m_engine;
  return e ? e->getScriptType() : kScriptTypeNone;
}

void ScriptEngineManager::releaseHandler(int handler) {
  ScriptEngineInterface* e = shared()->m_engine;
  if (e && handler != 0) e->removeScriptHandler(handler);
}

ScriptEngineManager::~ScriptEngineManager() { removeScriptEngine(); }

}  // namespace eng
