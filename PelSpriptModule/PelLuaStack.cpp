/*
 * Runs scripts and script functions inside one Lua state, either created and configured here or
 * borrowed from a caller, and turns script errors into return values. Whole chunks are compiled
 * first and then go through protectedCall(), whose depth counter tells executeAssert() whether
 * there is a running call to unwind into. Calls by handler push the function of an id, put the
 * relay closure below it and let callAndFinish() read one integer or deal with the error. The
 * relay reports through m_traced whether the scripts' own function took the message. The state
 * must be set by init() or initWithLuaState() before anything is pushed or called.
 */
#include "PelSpriptModule/PelLuaStack.h"
#include <string>
#include <lua.hpp>
extern "C" {
#include <lua-bitop.h>  // no extern "C" of its own
}
#include "PelSpriptModule/PelLuaPush.h"
#include "PelSpriptModule/ScriptResource.h"
#include "engine/script/LuaNumbers.h"
#include "engine/script/LuaRefs.h"
#include <tolua++.h>
#include "bindings/GameScript.h"
#include "support/Assert.h"
#include "support/Log.h"

namespace {

// Script output goes nowhere; the texts are still formed as the scripts' print would form them.
int luaPrint(lua_State* L) {
  // Counted before the buffer starts, because luaL_Buffer may keep partial strings on this same
  // stack. print(1, nil, "a") forms "1", "nil" and "a" with tabs between them.
  const int n = lua_gettop(L);
  luaL_Buffer joined;
  luaL_buffinit(L, &joined);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) luaL_addchar(&joined, '\t');
    switch (lua_type(L, i)) {
      case LUA_TNIL:
        luaL_addstring(&joined, "nil");
        break;
      case LUA_TBOOLEAN:
        luaL_addstring(&joined, lua_toboolean(L, i) ? "true" : "false");
        break;
      case LUA_TNUMBER:
      case LUA_TSTRING: {
        size_t len = 0;
        lua_pushvalue(L, i);  // tolstring on a copy: a number argument stays a number
        const char* text = lua_tolstring(L, -1, &len);
        lua_pop(L, 1);
        luaL_addlstring(&joined, text, len);
        break;
      }
      case LUA_TTABLE:
        luaL_addstring(&joined, "table");
        break;
      case LUA_TFUNCTION:
        luaL_addstring(&joined, "function");
        break;
      case LUA_TLIGHTUSERDATA:
        luaL_addstring(&joined, "lightuserdata");
        break;
      case LUA_TTHREAD:
        luaL_addstring(&joined, "thread");
        break;
      case LUA_TNONE:
        luaL_addstring(&joined, "none");
        break;
      default:
        luaL_addstring(&joined, luaL_typename(L, i));
        break;
    }
  }
  luaL_pushresult(&joined);
  lua_pop(L, 1);
  return 0;
}

// bit.cast is the scripts' name for tobit.
void openBitModule(lua_State* L) {
  // luaopen_bit returns its function table, so the alias is added to that table and both names
  // reach the same function.
  lua_pushcfunction(L, luaopen_bit);
  lua_call(L, 0, 1);
  lua_getfield(L, -1, "tobit");
  lua_setfield(L, -2, "cast");
  lua_pop(L, 1);
}

// Loads the module of the name on the stack (argument 1). Returns the number of results, or -1
// with the error message pushed; it keeps its C++ objects to itself, so the caller can raise.
int loadModule(lua_State* L) {
  // Raises a Lua error for a name that is no string, so it has to come before the C++ objects
  // below: the jump would skip their destructors.
  const char* name = luaL_checkstring(L, 1);
  // "ui.menu" becomes "ui.menu.lua", not "ui/menu.lua".
  const std::string path = std::string(name) + ".lua";  // dots stay dots
  ScriptResource script;
  if (!LoadScriptResource(path.c_str(), script)) {
    Dov::XLog("can not get file data of %s", path.c_str());
    // With no result from this loader, require goes on to the next entry of package.loaders.
    return 0;
  }
  if (luaL_loadbuffer(L, script.bytes.data(), script.bytes.size(), script.chunkName.c_str()) == 0) {
    // The compiled chunk is the one result; require runs it, not this loader.
    return 1;
  }
  PEL_ASSERT_AT(false, "luaLoader", 203);
  // The message is built as a Lua string, so it outlives path and script when this function
  // returns.
  lua_pushfstring(L, "error loading module %s from file %s :\n\t%s", name, path.c_str(),
                  lua_tostring(L, -1));
  return -1;
}

const char kTracebackName[] = "__G__TRACKBACK__";

// Script errors are written to the log, not shown; pops the message.
void logScriptError(lua_State* L) {
  Dov::XLogError("[LUA ERROR] %s", lua_tostring(L, -1));
  lua_pop(L, 1);
}

}  // namespace

// The result of init() is not passed on: when no state could be made, the caller still gets a
// stack, and getLuaState() on it is null.
CPelLuaStack* CPelLuaStack::create() {
  CPelLuaStack* stack = new CPelLuaStack;
  if (!stack) return nullptr;
  stack->init();
  return eng::autoreleased(stack);
}

CPelLuaStack* CPelLuaStack::attach(lua_State* L) {
  CPelLuaStack* stack = new CPelLuaStack;
  if (!stack) return nullptr;
  stack->initWithLuaState(L);
  return eng::autoreleased(stack);
}

CPelLuaStack::~CPelLuaStack() {
  if (m_state && m_ownsState) {
    // The references are closed while the state is still open, as they are reached through it. A
    // borrowed state is left running.
    eng::lua::closeRefs(m_state);
    lua_close(m_state);
  }
}

bool CPelLuaStack::init() {
  lua_State* L = luaL_newstate();
  if (!L) {
    Dov::XLogError("cannot create a Lua state");
    return false;
  }
  m_state = L;
  m_ownsState = true;
  // The libraries come first: they define the print replaced below and the package table that
  // initLuaLoader() changes.
  luaL_openlibs(L);
  tolua_GameScript_open(L);
  eng::lua::openRefs(L);
  openBitModule(L);
  lua_getglobal(L, "_G");
  lua_pushcfunction(L, luaPrint);
  lua_setfield(L, -2, "print");
  lua_pop(L, 1);
  initLuaLoader();
  makeTracebackRelay();
  return true;
}

// Adds only the relay. Libraries, print and the module loader stay as the owner of the state set
// them up.
bool CPelLuaStack::initWithLuaState(lua_State* L) {
  m_state = L;
  m_ownsState = false;
  if (L) makeTracebackRelay();
  return L != nullptr;
}

void CPelLuaStack::makeTracebackRelay() {
  lua_pushlightuserdata(m_state, this);
  lua_pushcclosure(m_state, &CPelLuaStack::tracebackRelay, 1);
  m_relayRef = luaL_ref(m_state, LUA_REGISTRYINDEX);
  // luaL_ref gives positive numbers for real references, which leaves 0 free to mean that there is
  // no relay.
  if (m_relayRef <= 0) m_relayRef = 0;
}

// The error value becomes what the scripts' function makes of the message, as if it were the
// message handler itself; without one the message stays as it is.
int CPelLuaStack::tracebackRelay(lua_State* L) {
  // The closure carries its stack object as upvalue 1, since a plain C function has no other way
  // to reach m_traced.
  auto* self = static_cast<CPelLuaStack*>(lua_touserdata(L, lua_upvalueindex(1)));
  lua_settop(L, 1);
  lua_getglobal(L, kTracebackName);
  self->m_traced = lua_isfunction(L, -1);
  if (!self->m_traced) {
    lua_pop(L, 1);
    return 1;
  }
  // Moves the function below the message, the order lua_call expects.
  lua_insert(L, 1);
  lua_call(L, 1, 1);
  return 1;
}

void CPelLuaStack::initLuaLoader() { addLuaLoader(&CPelLuaStack::luaLoader); }

void CPelLuaStack::addLuaLoader(lua_CFunction loader) {
  if (!loader || !m_state) return;
  lua_State* L = m_state;
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaders");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 2);
    return;
  }
  // Entries 2..n move one place up; the new loader runs right after the preload searcher.
  for (int i = static_cast<int>(lua_objlen(L, -1)); i >= 2; --i) {
    // Runs from the top down so that no entry is overwritten before it is moved. With four
    // loaders, 4 goes to 5, 3 to 4 and 2 to 3, which frees slot 2.
    lua_rawgeti(L, -1, i);
    lua_rawseti(L, -2, i + 1);
  }
  lua_pushcfunction(L, loader);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, -2, "loaders");
  lua_pop(L, 1);
}

int CPelLuaStack::luaLoader(lua_State* L) {
  const int results = loadModule(L);
  if (results < 0) return lua_error(L);
  return results;
}

void CPelLuaStack::addSearchPath(const char* dir) {
  if (!dir || !m_state) return;
  lua_State* L = m_state;
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "path");
  // "./?.lua" with the directory "scripts" becomes "./?.lua;scripts/?.lua", so the places already
  // listed are searched first.
  lua_pushfstring(L, "%s;%s/?.lua", lua_tostring(L, -1), dir);
  lua_setfield(L, -3, "path");
  lua_pop(L, 2);
}

void CPelLuaStack::removeScriptObject(eng::Object* object) { eng::lua::removeObject(m_state, object); }

void CPelLuaStack::removeScriptHandler(int handler) { eng::lua::removeFunction(m_state, handler); }

int CPelLuaStack::protectedCall(int numArgs, int numResults, int handlerIndex, const char* function,
                                int line) {
  ++m_callDepth;
  // lua_pcall returns on script errors instead of jumping past this frame, so the decrement below
  // is reached and the depth stays balanced.
  const int status = lua_pcall(m_state, numArgs, numResults, handlerIndex);
  --m_callDepth;
  PEL_ASSERT_AT(m_callDepth >= 0, function, line);
  return status;
}

int CPelLuaStack::executeString(const char* code) {
  lua_State* L = m_state;
  if (!code) return 1;
  int status = luaL_loadstring(L, code);
  if (status == 0) status = protectedCall(0, LUA_MULTRET, 0, "executeString", 227);
  // A full collection follows each string, failed ones included. The results or the error message
  // are on the stack and so survive it.
  lua_gc(L, LUA_GCCOLLECT, 0);
  if (status != 0) {
    logScriptError(L);
    return 1;
  }
  return 0;
}

int CPelLuaStack::executeScriptFile(const char* path) {
  lua_State* L = m_state;
  // luaL_loadfile would read standard input for a null name.
  if (!path) return 1;
  int status = luaL_loadfile(L, path);
  if (status == 0) status = protectedCall(0, LUA_MULTRET, 0, "executeScriptFile", 244);
  if (status != 0) {
    logScriptError(L);
    return 1;
  }
  return 0;
}

int CPelLuaStack::loadFile(const char* path) {
  lua_State* L = m_state;
  const int status = path ? luaL_loadfile(L, path) : LUA_ERRFILE;
  if (status != 0) {
    // A failed load leaves its message on the stack; the null path never reached Lua and has
    // nothing to pop.
    if (path) lua_pop(L, 1);
    return status;
  }
  return 0;
}

int CPelLuaStack::executeScriptWithResource(const char* path) {
  lua_State* L = m_state;
  int status = 0;
  {
    // The block frees the script's bytes before the chunk runs; the compiled chunk no longer needs
    // them.
    ScriptResource script;
    if (!LoadScriptResource(path, script)) return -1;
    status = luaL_loadbuffer(L, script.bytes.data(), script.bytes.size(), script.chunkName.c_str());
  }
  if (status == 0) status = protectedCall(0, 0, 0, "executeScriptWithResource", 294);
  if (status != 0) {
    PEL_ASSERT_AT(false, "executeScriptWithResource", 300);
    logScriptError(L);
    return 1;
  }
  return 0;
}

int CPelLuaStack::executeGlobalFunction(const char* name) {
  lua_State* L = m_state;
  if (!name) return 0;
  lua_getglobal(L, name);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return 0;
  }
  if (protectedCall(0, 1, 0, "executeGlobalFunction", 321) != 0) {
    logScriptError(L);
    return 0;
  }
  int result = 0;
  // Tests the actual type, so the string "5" gives 0, and so does true, which callAndFinish()
  // would turn into 1.
  if (lua_type(L, -1) == LUA_TNUMBER) result = eng::lua::toInteger<int>(lua_tonumber(L, -1));
  lua_pop(L, 1);
  return result;
}

// Also drops chunk results and the messages kept after traced errors. The relay survives, being
// held in the registry.
void CPelLuaStack::clean() { lua_settop(m_state, 0); }

void CPelLuaStack::pushInt(int value) { lua_pushinteger(m_state, value); }
// Lua numbers are doubles here, so values beyond 2^53 may be rounded: 2^53 + 1 arrives as 2^53.
void CPelLuaStack::pushInt64(long long value) { lua_pushnumber(m_state, static_cast<lua_Number>(value)); }
void CPelLuaStack::pushFloat(float value) { lua_pushnumber(m_state, value); }
void CPelLuaStack::pushBoolean(bool value) { lua_pushboolean(m_state, value); }
void CPelLuaStack::pushString(const char* text) { lua_pushstring(m_state, text); }
void CPelLuaStack::pushString(const char* text, int length) {
  // A negative length gives an empty string; cast directly it would become a huge size.
  lua_pushlstring(m_state, text, length > 0 ? static_cast<size_t>(length) : 0);
}
void CPelLuaStack::pushNil() { lua_pushnil(m_state); }

void CPelLuaStack::pushObject(eng::Object* object, const char* typeName) {
  eng::lua::pushObject(m_state, object, typeName);
}

bool CPelLuaStack::pushLuaValue(const CPelLuaValue& value) { return PelLuaPush::value(m_state, value); }
bool CPelLuaStack::pushLuaValueDict(const CPelLuaValueDict& dict) { return PelLuaPush::dict(m_state, dict); }
bool CPelLuaStack::pushLuaValueArray(const CPelLuaValueArray& array) {
  return PelLuaPush::array(m_state, array);
}

bool CPelLuaStack::PushVariant(const ScriptVariant& variant, int& count) {
  return PelLuaPush::variant(m_state, variant, count);
}

bool CPelLuaStack::pushFunctionByHandler(int handler) { return eng::lua::pushFunction(m_state, handler); }

int CPelLuaStack::executeFunctionByHandler(int handler, int numArgs) {
  lua_State* L = m_state;
  if (!pushFunctionByHandler(handler)) {
    lua_pop(L, numArgs);
    return 0;
  }
  // With two arguments the stack a, b, f becomes f, a, b.
  if (numArgs > 0) lua_insert(L, -(numArgs + 1));
  return executeFunction(numArgs);
}

int CPelLuaStack::executeFunction(int numArgs) {
  lua_State* L = m_state;
  // With five values on the stack and two arguments the function is at 3. The relay then takes 3,
  // the function moves to 4 and the arguments to 5 and 6.
  const int functionIndex = lua_gettop(L) - numArgs;
  if (numArgs < 0 || functionIndex < 1 || !lua_isfunction(L, functionIndex)) return 0;
  if (!lua_checkstack(L, 2)) return 0;

  int handlerIndex = 0;
  if (m_relayRef) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_relayRef);
    lua_insert(L, functionIndex);
    handlerIndex = functionIndex;
  }

  return callAndFinish(numArgs, handlerIndex);
}

int CPelLuaStack::executeVariantByHandler(int handler, const ScriptVariant& args) {
  lua_State* L = m_state;
  // The relay goes to base + 1, the function to base + 2 and the arguments above them. Going back
  // to base at the end also removes a message that callAndFinish() kept.
  const int base = lua_gettop(L);
  if (!m_relayRef || !lua_checkstack(L, 1)) return 0;
  // The message handler and the function first: the values then need no moving below them.
  lua_rawgeti(L, LUA_REGISTRYINDEX, m_relayRef);
  int count = 0;
  if (!pushFunctionByHandler(handler) || !PelLuaPush::variant(L, args, count)) {
    lua_settop(L, base);
    return 0;
  }
  const int result = callAndFinish(count, base + 1);
  lua_settop(L, base);
  return result;
}

int CPelLuaStack::callAndFinish(int numArgs, int handlerIndex) {
  lua_State* L = m_state;
  m_traced = false;  // the relay says otherwise when the scripts' function saw the error
  const int status = protectedCall(numArgs, 1, handlerIndex, "executeFunction", __LINE__);
  if (status != 0) {
    // The message stays, together with the handler, until clean() when the scripts saw it.
    if (m_traced && status != LUA_ERRMEM) return 0;
    logScriptError(L);
    if (handlerIndex) lua_remove(L, handlerIndex);
    return 0;
  }
  int result = 0;
  const int type = lua_type(L, -1);
  if (type == LUA_TNUMBER) {
    result = eng::lua::toInteger<int>(lua_tonumber(L, -1));
  } else if (type == LUA_TBOOLEAN) {
    result = lua_toboolean(L, -1) ? 1 : 0;
  }
  // The call has replaced function and arguments by one result, so only that and the relay below
  // it, if any, remain.
  lua_pop(L, handlerIndex ? 2 : 1);
  return result;
}

bool CPelLuaStack::executeAssert(bool condition, const char* message) {
  (void)condition;  // raised whatever the condition, as the scripts' host always did
  // Without a protected call to catch it, a Lua error would end in the panic function and abort
  // the process.
  if (m_callDepth == 0) return false;
  // Nothing of ours is alive in this frame; the error unwinds into the running protected call.
  luaL_error(m_state, "ASSERT FAILED ON LUA EXECUTE: %s", message ? message : "unknown");
  return true;
}
