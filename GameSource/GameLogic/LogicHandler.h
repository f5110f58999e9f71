// Base of every logic object (connection logic, login, game logic): a table of named script
// callbacks, the PostMethod entry through which scripts send requests, and the hooks the game
// manager calls when it makes a logic object current, updates it and closes it.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "GameSource/GameLogic/LogicVariant.h"
#include "PelSpriptModule/PelLuaValue.h"
#include "engine/Object.h"

// The kinds of logic object (also global script constants).
enum LogicNode {
  Logic_Update = 0,
  Logic_Login = 1,
  Login_Game = 2,
  Login_Max = 3,
};

class CLogicHandler : public eng::Object {
public:
  static const char* const ScriptMethod_OnEnter;  // "OnEnter"
  static const char* const ScriptMethod_OnClose;  // "OnClose"

  explicit CLogicHandler(LogicNode type);
  // Gives every registered handler id back to the current script engine, in name order.
  ~CLogicHandler() override;

  void update(float delta) override;
  // A request from the scripts. The base ignores it and does not release args; the login and
  // game logic release args once after dispatch.
  virtual void PostMethod(const char* name, LogicVariant* args);
  // Called once by the derived factories; false makes them destroy the object.
  virtual bool InitLogic();
  virtual void OnEnter();
  virtual void OnClose();

  LogicNode getType() const { return m_type; }
  void PostMethod(const char* name) { PostMethod(name, nullptr); }
  // Stores the handler under the name; a different handler already there is given back first.
  // Without a name the handler is given back.
  void RegisterScriptMethod(const char* name, int handler);
  // The handler stored under the exact name, or 0.
  int getScriptMethod(const char* name) const;

  // Path 1: the arguments packed into one variant. Nothing is called for an unregistered name
  // or without a script engine; the result is always an empty variant (an Int 0 one for
  // handler 0, as the script engine gives it).
  ScriptVariant callScriptMethod(const char* name);
  ScriptVariant callScriptMethod(const char* name, ScriptVariant args);
  ScriptVariant callScriptMethod(int handler, ScriptVariant args);
  template <class... Ts>
  ScriptVariant callScriptMethod(const char* name, Ts... args) {
    return callScriptMethod(name, ScriptVariant::create<Ts...>(args...));
  }
  // Path 2: the values pushed as numbers, strings and tables.
  void callLuaScriptMethod(const char* name, const std::vector<CPelLuaValue>& values);

protected:
  // Gives back the reference a posted list hands over. A list that only the release pool still
  // holds (a script posted it without retain()) is left to the pool instead, with a log line the
  // first time, so it is neither released twice nor leaked.
  static void releasePostedList(const char* name, LogicVariant* args);

private:
  LogicNode m_type;
  std::map<std::string, int> m_scriptMethods;
};
