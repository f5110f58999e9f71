#include "bindings/LuaHelperInterfaceBinding.h"
#include "PelSpriptModule/LuaHelperInterface.h"

namespace {

using Member = bool (*)(CSqliteRecordSet*, lua_State*);

// The binding frame: checks first (the error raised before anything native exists), then one
// call that pushes onto the calling state; nil when the member pushed nothing.
int bindRecordSetFunction(lua_State* L, Member member, const char* errorText) {
  tolua_Error err;
  if (!tolua_isusertable(L, 1, "CLuaHelperInterface", 0, &err) ||
      !tolua_isusertype(L, 2, "CSqliteRecordSet", 0, &err) || !tolua_isnoobj(L, 3, &err)) {
    tolua_error(L, errorText, &err);
    return 0;
  }
  auto* records = static_cast<CSqliteRecordSet*>(tolua_tousertype(L, 2, nullptr));
  if (!member(records, L)) lua_pushnil(L);
  return 1;
}

}  // namespace

int tolua_GameScript_CLuaHelperInterface_getTableWithRecordSets00(lua_State* L) {
  return bindRecordSetFunction(L, &CLuaHelperInterface::getTableWithRecordSets,
                               "#ferror in function 'getTableWithRecordSets'.");
}

int tolua_GameScript_CLuaHelperInterface_getTableWithRecordSet00(lua_State* L) {
  return bindRecordSetFunction(L, &CLuaHelperInterface::getTableWithRecordSet,
                               "#ferror in function 'getTableWithRecordSet'.");
}
