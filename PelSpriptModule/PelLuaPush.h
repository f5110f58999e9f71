// The pushes of native values onto a Lua state, shared by the Lua host (which pushes onto its own
// state) and bindings (which push onto the state that called them, a coroutine's included).
// Every push checks the Lua stack first: when the room cannot be had it pushes nothing and
// returns false, so a call is refused cleanly instead of overrunning the stack.
#pragma once
#include "PelSpriptModule/PelLuaValue.h"

struct lua_State;
class ScriptVariant;

namespace PelLuaPush {

bool value(lua_State* L, const CPelLuaValue& value);
bool dict(lua_State* L, const CPelLuaValueDict& dict);
bool array(lua_State* L, const CPelLuaValueArray& array);

// One script value per value of the variant: nothing for an empty one, the elements of an Array
// variant in order (nested arrays flattened too). count grows by the number pushed. A variant
// nested deeper than the pushes allow is refused whole.
bool variant(lua_State* L, const ScriptVariant& variant, int& count);

}  // namespace PelLuaPush
