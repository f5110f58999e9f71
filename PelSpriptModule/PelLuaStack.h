// The Lua host: owns the process's Lua state and performs every load, call and push into it.
// Script errors never reach native code: operations report them through their results, and the
// scripts' "__G__TRACKBACK__" function (when defined) sees the error of every call by handler.
#pragma once
#include "PelSpriptModule/PelLuaValue.h"
#include "engine/Object.h"

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);
class ScriptVariant;

class CPelLuaStack : public eng::Object {
public:
  // A new stack with its own state set up; pending release at the end of the frame.
  static CPelLuaStack* create();
  // The same over an existing state, which stays the caller's.
  static CPelLuaStack* attach(lua_State* L);
  ~CPelLuaStack() override;

  lua_State* getLuaState() const { return m_state; }
  int callDepth() const { return m_callDepth; }

  // package.path gets ";<dir>/?.lua" appended.
  virtual void addSearchPath(const char* dir);
  // Inserts the loader at package.loaders[2] (after the preload searcher); null does nothing.
  virtual void addLuaLoader(lua_CFunction loader);
  virtual void removeScriptObject(eng::Object* object);
  virtual void removeScriptHandler(int handler);
  // 0 on success (the chunk's results stay until clean()), 1 on a compile or run error.
  virtual int executeString(const char* code);
  // The same over a file of the platform file system.
  virtual int executeScriptFile(const char* path);
  // -1 when the resource system has no such script, 1 on a compile or run error, else 0.
  virtual int executeScriptWithResource(const char* path);
  // The integer result of the global function (0 for a result that is no number, or on error).
  virtual int executeGlobalFunction(const char* name);
  virtual void clean();
  virtual void pushInt(int value);
  virtual void pushInt64(long long value);
  virtual void pushFloat(float value);
  virtual void pushBoolean(bool value);
  virtual void pushString(const char* text);
  virtual void pushString(const char* text, int length);
  virtual void pushNil();
  virtual void pushObject(eng::Object* object, const char* typeName);
  // The value pushes refuse (push nothing, false) when the Lua stack has no room.
  virtual bool pushLuaValue(const CPelLuaValue& value);
  virtual bool pushLuaValueDict(const CPelLuaValueDict& dict);
  virtual bool pushLuaValueArray(const CPelLuaValueArray& array);
  // Pushes the function of the id; false (nothing left pushed) when the id has none.
  virtual bool pushFunctionByHandler(int handler);
  // Calls the function below the numArgs arguments on the stack; its integer result.
  virtual int executeFunction(int numArgs);
  // The same with the function of the id, moved below the arguments already pushed; an id
  // without a function pops the arguments and returns 0.
  virtual int executeFunctionByHandler(int handler, int numArgs);
  // Raises "ASSERT FAILED ON LUA EXECUTE: <message>" inside a running call; false when idle.
  virtual bool executeAssert(bool condition, const char* message);

  bool init();
  bool initWithLuaState(lua_State* L);
  void initLuaLoader();
  // The resource module loader at package.loaders[2].
  static int luaLoader(lua_State* L);
  // Compiles only: 0 with the chunk left on the stack, or Lua's load error code.
  int loadFile(const char* path);
  // Pushes the variant's values (Array variants flattened); count grows by the number pushed.
  // False, with nothing pushed, when they do not fit the Lua stack.
  bool PushVariant(const ScriptVariant& variant, int& count);
  // executeFunctionByHandler with the variant's values as the arguments, in one pass (the path
  // of every packed call); leaves the stack as it found it. 0 when nothing was called.
  int executeVariantByHandler(int handler, const ScriptVariant& args);

protected:
  CPelLuaStack() {}

private:
  // A protected call of the function below numArgs arguments; tracks the call depth and checks
  // it against the line reported by the assertion.
  int protectedCall(int numArgs, int numResults, int handlerIndex, const char* function, int line);

  // Makes the message handler of calls by handler, kept by a registry reference: it looks the
  // scripts' trace-back function up only when a call fails, so a call costs no global look-up.
  void makeTracebackRelay();
  // The protected call of the function above handlerIndex (0: none) and its integer result.
  int callAndFinish(int numArgs, int handlerIndex);
  static int tracebackRelay(lua_State* L);

  lua_State* m_state = nullptr;
  bool m_ownsState = false;
  int m_relayRef = 0;     // 0 before the state is set up
  bool m_traced = false;  // the last failed call's error went to the scripts' function
  int m_callDepth = 0;
};
