// A reference-counted registry of script functions by id, kept in the Lua registry of the
// default engine's state: "lua_bridge_function_id" maps a function to its id and
// "lua_bridge_function_id_retain" an id to its count. Nothing in the client calls it; it stays
// for scripts' native helpers that want shared function references.
#pragma once

class CPelLuaStack;
struct lua_State;

class CPelLuaBridge {
public:
  static CPelLuaStack* getStack();
  // Pushes the function of the id and returns non-zero; 0 with the stack as it was otherwise.
  static int pushLuaFunctionById(int functionId);
  // The id of the function at the index (a new one the first time), with its count raised; the
  // count goes to retainCountReturn when given. 0 when the value is not a function.
  static int retainLuaFunction(lua_State* L, int functionIndex, int* retainCountReturn);
  // The raised count, or 0 when the id has none.
  static int retainLuaFunctionById(int functionId);
  // The lowered count; the last release forgets the function and returns 0.
  static int releaseLuaFunctionById(int functionId);

private:
  static lua_State* state();
  static int s_newFunctionId;
};
