// The engine's handler-reference layer over Lua: script functions handed to native code become
// integer handler ids, and engine objects handed to scripts become tracked values that go stale
// (their pointer reads as null) when the object is destroyed, so that a script holding one gets
// a Lua error instead of touching freed memory. It knows nothing of bindings or script engines.
#pragma once
#include <cstddef>

struct lua_State;

namespace eng {
class Object;

namespace lua {

// Installs the layer's registry tables in the state (held by registry references, so calls
// find them without a key look-up) and starts watching the destruction of tracked objects. Call closeRefs before lua_close (finalizers run by lua_close must not reach the state).
void openRefs(lua_State* L);
void closeRefs(lua_State* L);

// A new handler id for the function at the stack index: positive, never 0 and never given out
// again in this process, even after removal. Returns 0 (nothing kept) when the value is not a
// function or the ids are used up.
int retainFunction(lua_State* L, int index);
// Pushes the function of the id and returns true; pushes nothing and returns false when the id
// refers to no function.
bool pushFunction(lua_State* L, int handler);
void removeFunction(lua_State* L, int handler);
size_t functionCount(lua_State* L);

// The script type name of the engine object base.
constexpr const char kObjectType[] = "eng::Object";

// Pushes the object as its one tracked script value (nil for null). The first push creates it
// under the object's most derived bound class (BoundClasses.h), or the given type name when the
// state knows no such class; a later push under a type derived from the current one (in the
// binding layer's class tree) narrows it. The first push marks the object script-tracked, and
// only marked objects cost the layer anything when they die. The object is not retained. Needs
// 6 free stack slots; without them it pushes nothing and returns false (it never raises a Lua
// error). Main thread only, as are the objects handed to scripts.
bool pushObject(lua_State* L, Object* object, const char* typeName);
// Detaches the object's script value: the value stays in the scripts but reads as null.
void removeObject(lua_State* L, Object* object);
bool isTracked(lua_State* L, const Object* object);

}  // namespace lua
}  // namespace eng
