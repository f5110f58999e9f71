#include "PelSpriptModule/PelLuaPush.h"
#include <algorithm>
#include <climits>
#include <cstring>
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

// The value slot of a record read as its type: the pushes switch on the tag once and need not
// go through the getters, which check the tag again.
template <class V>
V slotAs(const ScriptVariant::Private& record) {
  V value;
  std::memcpy(&value, record.value, sizeof value);
  return value;
}

const eng::Array* itemsOf(const ScriptVariant::Private& record) {
  return static_cast<const eng::Array*>(slotAs<eng::Object*>(record));
}

// The number of values one variant flattens into, or -1 when it nests too deep. Counted before
// anything is pushed, so that the room is checked once and a refused call pushes nothing.
int countLeaves(const ScriptVariant& v, int depth) {
  if (depth > kMaxNesting) return -1;
  const ScriptVariant::Private* record = v.constData();
  if (!record) return 0;
  switch (record->tag) {
    case ScriptVariantType::Invalid:
    case ScriptVariantType::Long:
      return 0;
    case ScriptVariantType::Array: {
      int n = 0;
      if (const eng::Array* items = itemsOf(*record)) {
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

// Pushes what countLeaves() would count, in order, in the same pass: the room is checked a chunk
// at a time as values go on. False (values left pushed) past the nesting limit or without room.
constexpr int kRoomChunk = 32;
struct Pusher {
  lua_State* L;
  int pushed = 0;
  int room = 0;  // values that still fit without another check

  bool leaves(const ScriptVariant& v, int depth);
};

bool Pusher::leaves(const ScriptVariant& v, int depth) {
  if (depth > kMaxNesting) return false;
  const ScriptVariant::Private* record = v.constData();
  if (!record) return true;
  const ScriptVariant::Private& r = *record;
  switch (r.tag) {
    case ScriptVariantType::Invalid:
    case ScriptVariantType::Long:
      return true;
    case ScriptVariantType::Array:
      if (const eng::Array* items = itemsOf(r)) {
        for (eng::Object* item : *items) {
          if (item && item->isScriptVariant() &&
              !leaves(*static_cast<const ScriptVariant*>(item), depth + 1)) {
            return false;
          }
        }
      }
      return true;
    default:
      break;
  }
  // Beyond the values: an object push's own room, the function and the message handler.
  if (room == 0) {
    if (!lua_checkstack(L, kRoomChunk + kValueRoom + 2)) return false;
    room = kRoomChunk;
  }
  --room;
  ++pushed;
  switch (r.tag) {
    case ScriptVariantType::Bool:
      lua_pushboolean(L, slotAs<unsigned char>(r) != 0);
      return true;
    case ScriptVariantType::Char:
      lua_pushinteger(L, slotAs<unsigned char>(r));  // 0..255, char being signed here or not
      return true;
    case ScriptVariantType::Int:
      lua_pushinteger(L, slotAs<int32_t>(r));
      return true;
    case ScriptVariantType::Short:
      lua_pushinteger(L, slotAs<int16_t>(r));
      return true;
    case ScriptVariantType::Int64:
      lua_pushnumber(L, static_cast<lua_Number>(slotAs<int64_t>(r)));
      return true;
    case ScriptVariantType::Uint8:
      lua_pushinteger(L, slotAs<uint8_t>(r));
      return true;
    case ScriptVariantType::Uint16:
      lua_pushinteger(L, slotAs<uint16_t>(r));
      return true;
    case ScriptVariantType::Uint32:
      // Through the signed 32-bit push: 2^31 and above arrive negative, as the scripts expect.
      lua_pushinteger(L, static_cast<int32_t>(slotAs<uint32_t>(r)));
      return true;
    case ScriptVariantType::Uint64:
      lua_pushnumber(L, static_cast<lua_Number>(slotAs<uint64_t>(r)));
      return true;
    case ScriptVariantType::Double:
      lua_pushnumber(L, slotAs<double>(r));
      return true;
    case ScriptVariantType::Float:
      lua_pushnumber(L, slotAs<float>(r));
      return true;
    case ScriptVariantType::String: {
      const char* text = slotAs<const char*>(r);
      lua_pushstring(L, text ? text : "");
      return true;
    }
    case ScriptVariantType::Object:
      eng::lua::pushObject(L, slotAs<eng::Object*>(r), eng::lua::kObjectType);
      return true;
    default:
      break;
  }
  lua_pushnil(L);  // a tag no setter makes; counted as one value
  return true;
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
  const int base = lua_gettop(L);
  Pusher pusher{L};
  if (pusher.leaves(v, 0) && pusher.pushed <= 8000) {
    count += pusher.pushed;
    return true;
  }
  // Refused in passing: counting first decides, and says why, as a refusal always did.
  lua_settop(L, base);
  const int n = countLeaves(v, 0);
  // Beyond the values: an object push's own room, the function and the message handler.
  if (n < 0 || n > 8000 || !lua_checkstack(L, n + kValueRoom + 2)) {
    Dov::XLogError("script call refused: %d argument values do not fit the Lua stack", n);
    return false;
  }
  Pusher again{L};
  again.room = n;  // checked above in one go
  again.leaves(v, 0);
  count += again.pushed;
  return true;
}

}  // namespace PelLuaPush
