#include "PelSpriptModule/PelLuaPush.h"
#include <vector>
#include <lua.hpp>
#include "engine/script/LuaRefs.h"
#include "support/Assert.h"
#include "support/Log.h"
#include "support/ScriptVariant.h"

namespace PelLuaPush {

namespace {

// Deeper nesting than this is taken for a list that contains itself.
constexpr int kMaxNesting = 64;
constexpr int kValueRoom = 8;  // room for one value: an object push needs the most

// Collects the values one variant flattens into, in push order; false when it nests too deep.
bool flatten(const ScriptVariant& v, int depth, std::vector<const ScriptVariant*>& leaves) {
  if (depth > kMaxNesting) return false;
  switch (v.getType()) {
    case ScriptVariantType::Invalid:
    case ScriptVariantType::Long:
      return true;
    case ScriptVariantType::Array:
      if (const eng::Array* items = v.getArray()) {
        for (eng::Object* item : *items) {
          const auto* element = dynamic_cast<const ScriptVariant*>(item);
          PEL_ASSERT(element != nullptr);  // flattened arrays hold variants only
          if (element && !flatten(*element, depth + 1, leaves)) return false;
        }
      }
      return true;
    default:
      leaves.push_back(&v);
      return true;
  }
}

// Pushes one value that is not an array; the room was checked by the caller.
void pushLeaf(lua_State* L, const ScriptVariant& v) {
  switch (v.getType()) {
    case ScriptVariantType::Bool:
      lua_pushboolean(L, v.getBool());
      break;
    case ScriptVariantType::Char:
      lua_pushinteger(L, v.getChar());  // 0..255, char being signed here or not
      break;
    case ScriptVariantType::Int:
      lua_pushinteger(L, v.getInt());
      break;
    case ScriptVariantType::Short:
      lua_pushinteger(L, v.getShort());
      break;
    case ScriptVariantType::Int64:
      lua_pushnumber(L, static_cast<lua_Number>(v.getInt64()));
      break;
    case ScriptVariantType::Uint8:
      lua_pushinteger(L, v.getUint8());
      break;
    case ScriptVariantType::Uint16:
      lua_pushinteger(L, v.getUint16());
      break;
    case ScriptVariantType::Uint32:
      // Through the signed 32-bit push: 2^31 and above arrive negative, as the scripts expect.
      lua_pushinteger(L, static_cast<int32_t>(v.getUint32()));
      break;
    case ScriptVariantType::Uint64:
      lua_pushnumber(L, static_cast<lua_Number>(v.getUint64()));
      break;
    case ScriptVariantType::Double:
      lua_pushnumber(L, v.getDouble());
      break;
    case ScriptVariantType::Float:
      lua_pushnumber(L, v.getFloat());
      break;
    case ScriptVariantType::String:
      lua_pushstring(L, v.getString());
      break;
    case ScriptVariantType::Object:
      eng::lua::pushObject(L, v.getObject(), eng::lua::kObjectType);
      break;
    default:  // flatten() hands over no others
      lua_pushnil(L);
      break;
  }
}

}  // namespace

bool value(lua_State* L, const CPelLuaValue& v) {
  if (!lua_checkstack(L, kValueRoom)) return false;
  switch (v.getType()) {
    case CPelLuaValueTypeInt:
      lua_pushinteger(L, v.intValue());
      return true;
    case CPelLuaValueTypeInt64:
      lua_pushnumber(L, static_cast<lua_Number>(v.int64Value()));
      return true;
    case CPelLuaValueTypeFloat:
      lua_pushnumber(L, v.floatValue());
      return true;
    case CPelLuaValueTypeBoolean:
      lua_pushboolean(L, v.booleanValue());
      return true;
    case CPelLuaValueTypeString:
      lua_pushlstring(L, v.stringValue().data(), v.stringValue().size());
      return true;
    case CPelLuaValueTypeDict:
      return dict(L, v.dictValue());
    case CPelLuaValueTypeArray:
      return array(L, v.arrayValue());
    case CPelLuaValueTypeObject:
      return eng::lua::pushObject(L, v.objectValue(), v.getObjectTypename().c_str());
  }
  return false;
}

bool dict(lua_State* L, const CPelLuaValueDict& entries) {
  if (!lua_checkstack(L, 3)) return false;
  lua_newtable(L);
  for (const auto& entry : entries) {
    lua_pushlstring(L, entry.first.data(), entry.first.size());
    if (!value(L, entry.second)) {
      lua_pop(L, 2);
      return false;
    }
    lua_rawset(L, -3);
  }
  return true;
}

bool array(lua_State* L, const CPelLuaValueArray& items) {
  if (!lua_checkstack(L, 3)) return false;
  lua_newtable(L);
  int index = 0;
  for (const CPelLuaValue& item : items) {
    if (!value(L, item)) {
      lua_pop(L, 1);
      return false;
    }
    lua_rawseti(L, -2, ++index);
  }
  return true;
}

bool variant(lua_State* L, const ScriptVariant& v, int& count) {
  // Reused between calls (main thread only; collecting runs no script, so no call nests here).
  static thread_local std::vector<const ScriptVariant*> leaves;
  leaves.clear();
  const bool fits = flatten(v, 0, leaves) && leaves.size() <= 8000;
  const int n = static_cast<int>(leaves.size());
  // Beyond the values: an object push's own room, the function and the message handler.
  if (!fits || !lua_checkstack(L, n + kValueRoom + 2)) {
    Dov::XLogError("script call refused: %d argument values do not fit the Lua stack", n);
    leaves.clear();
    return false;
  }
  for (const ScriptVariant* leaf : leaves) pushLeaf(L, *leaf);
  count += n;
  leaves.clear();
  return true;
}

}  // namespace PelLuaPush
