// What the generated bindings call besides the binding library itself (bindings/tolua_hooks.lua
// makes the generator emit these): script functions as handler ids, numbers with defined integer
// conversions, and engine objects pushed as tracked values.
#pragma once
#include <climits>
#include <cstddef>
#include <new>
#include <type_traits>
#include <tolua++.h>
#include "PelMemory/PelMemoryAllocator.h"
#include "engine/Object.h"
#include "engine/script/BoundClasses.h"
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

// A row of the package's table of bound engine classes (written by the generator hook).
template <class T>
eng::lua::BoundClass boundClass(const char* name, int depth) {
  static_assert(std::is_base_of_v<eng::Object, T>, "the package binds it as an engine object");
  return {&typeid(T), name, depth, [](const eng::Object* o) { return dynamic_cast<const T*>(o) != nullptr; }};
}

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

// The copies of values (points, sizes, rectangles, colours) that the bindings make live in blocks
// of the allocator facade and go back to it through the class's collector (the binding library's
// default collector would hand them to free()).
struct ValueHeap {};
constexpr ValueHeap kValueHeap{};

template <class T>
void deleteValue(T* value) {
  static_assert(std::is_trivially_destructible_v<T>, "value types only");
  PelMemoryAllocator::Free(value);
}

// A value held inside another (a rectangle's origin) is pushed as a copy of its own: a reference
// into the holder would dangle once the holder is collected.
template <class T>
void pushValueCopy(lua_State* L, const T& value, const char* type) {
  tolua_pushusertype(L, new (kValueHeap) T(value), type);
  tolua_register_gc(L, lua_gettop(L));
}

}  // namespace bind
}  // namespace zor

inline void* operator new(std::size_t size, zor::bind::ValueHeap) noexcept {
  return size > UINT_MAX ? nullptr : PelMemoryAllocator::AllocateAligned(16, static_cast<unsigned>(size));
}
inline void operator delete(void* block, zor::bind::ValueHeap) noexcept { PelMemoryAllocator::Free(block); }

// What the generated code allocates and frees: only value copies (no bound class has a
// constructor or destructor of its own).
#undef Mtolua_new
#define Mtolua_new(EXP) new (zor::bind::kValueHeap) EXP
#undef Mtolua_delete
#define Mtolua_delete(EXP) zor::bind::deleteValue(EXP)

inline zor::bind::NumberArg zor_tonumber(lua_State* L, int narg, lua_Number def) {
  return zor::bind::NumberArg{tolua_tonumber(L, narg, def)};
}
