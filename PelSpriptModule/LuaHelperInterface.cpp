/*
 * Turns query rows into Lua tables in two stages: a row is gathered into a C++ dictionary first,
 * and only the finished dictionary, or an array of them, is pushed. The overloads without a state
 * look up the engine's own and pass it to those that take one. The plural form advances the record
 * set itself, while the singular one reads the row the cursor stands on.
 */
#include "PelSpriptModule/LuaHelperInterface.h"
#include "PelSpriptModule/PelLuaEngine.h"
#include "PelSpriptModule/PelLuaPush.h"
#include "PelSpriptModule/PelLuaStack.h"
#include "engine/script/LuaNumbers.h"
#include "sqlite/SqliteRecordSet.h"
#include "support/Assert.h"

namespace {

lua_State* engineState() {
  // The cast gives null for an engine of another kind, and the null state then makes the callers
  // return false.
  auto* engine = dynamic_cast<PelLuaEngine*>(eng::ScriptEngineManager::shared()->getScriptEngine());
  return engine && engine->getLuaStack() ? engine->getLuaStack()->getLuaState() : nullptr;
}

}  // namespace

CPelLuaValueDict CLuaHelperInterface::_getTableWithRecordSet(CSqliteRecordSet* records) {
  CPelLuaValueDict row;
  if (!records) return row;
  const int columns = records->GetColumnCount();
  for (int column = 0; column < columns; ++column) {
    const char* name = records->GetColumnName(column);
    if (!name) continue;
    switch (records->GetColumnType(column)) {
      case 1:
        row[name] = CPelLuaValue::intValue(records->GetInt(column, 0));
        break;
      case 2:
        row[name] = CPelLuaValue::floatValue(eng::lua::toFloat(records->GetDouble(column, 0)));
        break;
      case 3:
        row[name] = CPelLuaValue::stringValue(records->GetAsString(column));
        break;
      default:  // blobs and nulls stay out of the row
        break;
    }
  }
  return row;
}

bool CLuaHelperInterface::getTableWithRecordSets(CSqliteRecordSet* records) {
  return getTableWithRecordSets(records, engineState());
}

bool CLuaHelperInterface::getTableWithRecordSet(CSqliteRecordSet* records) {
  return getTableWithRecordSet(records, engineState());
}

bool CLuaHelperInterface::getTableWithRecordSets(CSqliteRecordSet* records, lua_State* L) {
  const bool usable = records && records->IsOk();
  PEL_ASSERT_AT(usable, "getTableWithRecordSets", 57);
  // Both tests come before the loop, so a refused call consumes no rows.
  if (!usable || !L) return false;
  CPelLuaValueArray rows;
  while (records->NextRow()) {
    CPelLuaValueDict row = _getTableWithRecordSet(records);
    // Skipped rows leave no gap, so an index is not a row number: if the second of three rows
    // holds only nulls, the third lands at index 2.
    if (!row.empty()) rows.push_back(CPelLuaValue::dictValue(std::move(row)));
  }
  if (rows.empty()) return false;
  return PelLuaPush::value(L, CPelLuaValue::arrayValue(std::move(rows)));
}

bool CLuaHelperInterface::getTableWithRecordSet(CSqliteRecordSet* records, lua_State* L) {
  if (!L) return false;
  // A null record set needs no test of its own, as it yields an empty row.
  CPelLuaValueDict row = _getTableWithRecordSet(records);
  if (row.empty()) return false;
  return PelLuaPush::value(L, CPelLuaValue::dictValue(std::move(row)));
}
