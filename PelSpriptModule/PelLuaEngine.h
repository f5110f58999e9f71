// The process's script engine: the engine's script-engine manager calls it for every script
// callback, and native code calls it to run scripts and script functions. All work goes to its
// one CPelLuaStack. Both call paths into scripts live here: a packed ScriptVariant (flattened
// into separate arguments) and a list of plain values (pushed as numbers, strings and tables).
#pragma once
#include <vector>
#include "PelSpriptModule/PelLuaValue.h"
#include "engine/ScriptEngineInterface.h"
#include "support/ScriptVariant.h"

class CPelLuaStack;
struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

class PelLuaEngine : public eng::ScriptEngineInterface {
public:
  // The singleton, created (with its stack) on the first call.
  static PelLuaEngine* defaultEngine();
  // A new engine, or null when its Lua state cannot be made.
  static PelLuaEngine* create();
  ~PelLuaEngine() override;

  bool init();
  CPelLuaStack* getLuaStack() const { return m_stack; }

  int getScriptType() override { return eng::kScriptTypeLua; }
  void removeScriptObject(eng::Object* object) override;
  void removeScriptHandler(int handler) override;
  void addSearchPath(const char* dir);
  void addLuaLoader(lua_CFunction loader);

  int executeString(const char* code) override;
  int executeScriptFile(const char* path) override;
  int executeGlobalFunction(const char* name) override;
  virtual int executeScriptWithResource(const char* path);

  // Events: each returns the handler's integer result, or 0 without calling when there is no
  // handler or the kind is not one of the listed ones.
  int executeNodeEvent(eng::Node* node, int kind) override;
  int executeMenuItemEvent(eng::MenuItem* item) override;
  int executeNotificationEvent(eng::NotificationCenter* center, const char* name) override;
  int executeCallFuncActionEvent(eng::Action* action, eng::Object* target) override;
  int executeSchedule(eng::Timer* timer, float delta, eng::Node* node) override;
  int executeLayerTouchesEvent(eng::Layer* layer, int kind, eng::TouchSet* touches) override;
  int executeLayerTouchEvent(eng::Layer* layer, int kind, eng::Touch* touch) override;

  using eng::ScriptEngineInterface::executeFunction;
  // Path 1: the variant's values as the arguments; handler 0 gives an Int 0 variant, anything
  // else an empty variant (script results never come back).
  ScriptVariant executeFunction(int handler, const ScriptVariant& args) override;
  void executeHandler(int handler) override { executeFunction(handler); }
  // Path 2: each value pushed as it is (dictionaries and arrays as tables).
  void executeFunction(int handler, const std::vector<CPelLuaValue>& values);

protected:
  PelLuaEngine() {}

private:
  // Every entry leaves the stack at the height it found it.
  // Calls the handler with the numArgs values on the stack, then pops them and what it left.
  int callHandler(int handler, int numArgs);

  CPelLuaStack* m_stack = nullptr;
  static PelLuaEngine* m_defaultEngine;
};
