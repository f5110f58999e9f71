// A script engine that records every call the engine makes into it, as text lines.
#pragma once
#include <string>
#include <vector>
#include "engine/ScriptEngineInterface.h"

namespace enginetest {

class ScriptRecorder : public eng::ScriptEngineInterface {
public:
  using ScriptEngineInterface::executeFunction;
  std::vector<std::string> calls;
  std::vector<int> removedHandlers;
  // Installs a new recorder as the current engine (the manager owns it).
  static ScriptRecorder* install();

  int getScriptType() override { return eng::kScriptTypeLua; }
  void removeScriptObject(eng::Object*) override {}
  void removeScriptHandler(int handler) override { removedHandlers.push_back(handler); }
  int executeString(const char*) override { return 0; }
  int executeScriptFile(const char*) override { return 0; }
  int executeGlobalFunction(const char*) override { return 0; }
  int executeNodeEvent(eng::Node* node, int kind) override;
  int executeMenuItemEvent(eng::MenuItem* item) override;
  int executeNotificationEvent(eng::NotificationCenter* center, const char* name) override;
  int executeCallFuncActionEvent(eng::Action* action, eng::Object* target) override;
  int executeSchedule(eng::Timer* timer, float delta, eng::Node* node) override;
  int executeLayerTouchesEvent(eng::Layer* layer, int kind, eng::TouchSet* touches) override;
  int executeLayerTouchEvent(eng::Layer* layer, int kind, eng::Touch* touch) override;
  ScriptVariant executeFunction(int handler, ScriptVariant args) override;
};

}  // namespace enginetest
