// Hand-written bindings of CLuaHelperInterface: the members push a table and return a bool, which
// a generated binding would push over the table. These hand the table (or nil) to the script.
#pragma once
#include <tolua++.h>

#define TOLUA_DISABLE_tolua_GameScript_CLuaHelperInterface_getTableWithRecordSets00
#define TOLUA_DISABLE_tolua_GameScript_CLuaHelperInterface_getTableWithRecordSet00
int tolua_GameScript_CLuaHelperInterface_getTableWithRecordSets00(lua_State* L);
int tolua_GameScript_CLuaHelperInterface_getTableWithRecordSet00(lua_State* L);
