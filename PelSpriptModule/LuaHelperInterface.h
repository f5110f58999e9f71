// Rows of a database query as Lua tables, so that scripts read a whole result in one call: a row
// becomes a table keyed by column name (integers, floats and texts; blobs and nulls left out),
// a result a table of such rows indexed from 1.
#pragma once
#include "PelSpriptModule/PelLuaValue.h"

class CSqliteRecordSet;
struct lua_State;

class CLuaHelperInterface {
public:
  // Every remaining row (rows without a readable column skipped), pushed as one table onto the
  // current script engine's Lua stack. False, with nothing pushed, when no row was collected,
  // the record set is missing or failed (asserted), or there is no Lua script engine.
  static bool getTableWithRecordSets(CSqliteRecordSet* records);
  // The current row only (the cursor does not move).
  static bool getTableWithRecordSet(CSqliteRecordSet* records);

  // The same onto a given state: bindings push onto the state that called them, which is not
  // the engine's main state inside a coroutine.
  static bool getTableWithRecordSets(CSqliteRecordSet* records, lua_State* L);
  static bool getTableWithRecordSet(CSqliteRecordSet* records, lua_State* L);

  // The row dictionary of the current row.
  static CPelLuaValueDict _getTableWithRecordSet(CSqliteRecordSet* records);
};
