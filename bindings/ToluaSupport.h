// What the generated bindings call besides the binding library itself (bindings/tolua_hooks.lua
// makes the generator emit these): script functions as handler ids, numbers with defined integer
// conversions, and engine objects pushed as tracked values.
#pragma once
#include <type_traits>
#include <tolua++.h>
#include "engine/script/LuaNumbers.h"

// The parameter type of a script function: the handler id native code receives.
typedef int LUA_FUNCTION;

// A function argument: not nil, then a Lua function; the error names the type "LUA_FUNCTION".
int tolua_isfunction(lua_State* L, int lo, int def, tolua_Error* err);
// Registers the function under a new handler id (def when the argument is absent).
LUA_FUNCTION tolua_tofunction(lua_State* L, int lo, int def);
// Removes a handler id that tolua_tofunction made for a call that fails before native code
// could take it over.
void zor_dropfunction(lua_State* L, LUA_FUNCTION handler);

// Engine objects pushed by bindings. The pointer must point at the eng::Object base, which holds
// for every bound engine class (eng::Object is the first base along the chain).
void zor_pushobject(lua_State* L, void* object, const char* type);

namespace zor {
namespace bind {

// A number argument; it converts to the parameter's type where the generated cast asks for it.
struct NumberArg {
  lua_Number value;
  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  operator T() const {
    return eng::lua::toInteger<T>(value);
  }
  operator double() const { return value; }
  operator float() const { return eng::lua::toFloat(value); }
};

}  // namespace bind
}  // namespace zor

inline zor::bind::NumberArg zor_tonumber(lua_State* L, int narg, lua_Number def) {
  return zor::bind::NumberArg{tolua_tonumber(L, narg, def)};
}
