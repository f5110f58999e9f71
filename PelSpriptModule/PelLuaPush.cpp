#include "PelSpriptModule/PelLuaPush.h"
#include <algorithm>
#include <climits>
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

// The number of values one variant flattens into, or -1 when it nests too deep. Counted before
// anything is pushed, so that the room is checked once and a refused call pushes nothing.
int countLeaves(const ScriptVariant& v, int depth) {
  if (depth > kMaxNesting) return -1;
  switch (v.getType()) {
    case ScriptVariantType::Invalid:
    case ScriptVariantType::Long:
      return 0;
    case ScriptVariantType::Array: {
      int n = 0;
      if (const eng::Array* items = v.getArray()) {
        for (eng::Object* item : *items) {
          const bool isVariant = item && item->isScriptVariant();
          PEL_ASSERT(isVariant);  // flattened arrays hold variants only
          if (!isVariant) continue;
          const int inner = countLeaves(*static_cast<const ScriptVariant*>(item), depth + 1);
          if (inner < 0) return -1;
          n += inner;
        }
      }
      return n;
    }
    default:
      return 1;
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
    default:  // pushLeaves() hands over no others
      lua_pushnil(L);
      break;
  }
}

// Pushes what countLeaves() counted, in order.
void pushLeaves(lua_State* L, const ScriptVariant& v) {
  switch (v.getType()) {
    case ScriptVariantType::Invalid:
    case ScriptVariantType::Long:
      return;
    case ScriptVariantType::Array:
      if (const eng::Array* items = v.getArray()) {
        for (eng::Object* item : *items) {
          if (item && item->isScriptVariant()) pushLeaves(L, *static_cast<const ScriptVariant*>(item));
        }
      }
      return;
    default:
      pushLeaf(L, v);
      return;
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
  lua_createtable(L, 0, static_cast<int>(std::min<size_t>(entries.size(), INT_MAX)));  // no rehash while filling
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
  lua_createtable(L, static_cast<int>(std::min<size_t>(items.size(), INT_MAX)), 0);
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
  const int n = countLeaves(v, 0);
  // Beyond the values: an object push's own room, the function and the message handler.
  if (n < 0 || n > 8000 || !lua_checkstack(L, n + kValueRoom + 2)) {
    Dov::XLogError("script call refused: %d argument values do not fit the Lua stack", n);
    return false;
  }
  pushLeaves(L, v);
  count += n;
  return true;
}

}  // namespace PelLuaPush
