// Query results of a real (enciphered) database turned into tables, natively and from scripts.
#include <gtest/gtest.h>
#include <string>
#include <lua.hpp>
#include <tolua++.h>
#include "PelSpriptModule/LuaHelperInterface.h"
#include "engine/MessageBox.h"
#include "fixtures/LuaTestUtil.h"
#include "fixtures/SpyLuaEngine.h"
#include "fixtures/TempDir.h"
#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteRecordSet.h"

namespace {

// Gives each test a new script engine and a keyed database in a temporary directory. At most one
// record set is open at a time; the fixture owns it, and scripts see it as the global rs.
class RecordSetTables : public ::testing::Test {
protected:
  void SetUp() override {
    engine = zortest::SpyLuaEngine::install();
    L = engine->state();
    db = CSqliteDatabase::Create(dir.file("data.db").c_str(), "a key of the test");
    ASSERT_NE(db, nullptr);
    ASSERT_GE(db->ExecuteUpdate(
                  "create table hero(id integer, name text, rate real, portrait blob, note text);"
                  "insert into hero values(1, 'ann', 0.1, x'00ff', null);"
                  "insert into hero values(4294967301, 'bo', null, null, null);"
                  "insert into hero values(3, 'cy', 2.5, null, 'x');"
                  "create table empty(a integer);"
                  "create table blank(a integer, b text);"
                  "insert into blank values(null, null);"),
              0);
  }
  void TearDown() override {
    // The record set is released before its database is closed, and the engine goes last.
    if (records) records->Release();
    db->Close();
    zortest::SpyLuaEngine::uninstall();
  }
  // Runs the query and hands its record set to the scripts as the global `rs`.
  void query(const char* sql) {
    // From here until the global is set again, rs still refers to the released record set, so no
    // script may run in between.
    if (records) records->Release();
    records = db->Execute(sql);
    ASSERT_NE(records, nullptr);
    tolua_pushusertype(L, records, "CSqliteRecordSet");
    lua_setglobal(L, "rs");
  }

  zortest::TempDir dir;
  CSqliteDatabase* db = nullptr;
  CSqliteRecordSet* records = nullptr;
  zortest::SpyLuaEngine* engine = nullptr;
  lua_State* L = nullptr;
};

TEST_F(RecordSetTables, EveryRowBecomesATableKeyedByColumnName) {
  query("select id, name, rate, portrait, note from hero order by name");
  // Null columns leave no key in the row's table, and neither does the blob, even in the first row
  // where portrait has a value.
  EXPECT_EQ(luatest::eval(L, "CLuaHelperInterface:getTableWithRecordSets(rs)"),
            "{1={id=1,name=ann,rate=0.10000000149011612},"  // the float nearest to 0.1
            "2={id=5,name=bo},"                               // 2^32 + 5 through the 32-bit getter
            "3={id=3,name=cy,note=x,rate=2.5}}");
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(RecordSetTables, NothingReadableGivesNil) {
  // The only row has nulls in both columns, so no field can be filled and the result is nil, just
  // as for a table without rows.
  query("select a, b from blank");
  EXPECT_EQ(luatest::eval(L, "CLuaHelperInterface:getTableWithRecordSets(rs)"), "nil");
  query("select a from empty");
  EXPECT_EQ(luatest::eval(L, "CLuaHelperInterface:getTableWithRecordSets(rs)"), "nil");
  // The native call reports the same outcome as false and leaves the stack as it was.
  EXPECT_FALSE(CLuaHelperInterface::getTableWithRecordSets(records));
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(RecordSetTables, TheCurrentRowAlone) {
  query("select name, id from hero order by id");
  // Ordered by id the rows are 1, 3 and 4294967301, so two steps reach 'cy'.
  ASSERT_TRUE(records->NextRow());
  ASSERT_TRUE(records->NextRow());
  EXPECT_EQ(luatest::eval(L, "CLuaHelperInterface:getTableWithRecordSet(rs)"), "{id=3,name=cy}");
  // The repeated call gives the same row, which shows that this method reads the current row
  // without advancing.
  EXPECT_EQ(luatest::eval(L, "CLuaHelperInterface:getTableWithRecordSet(rs)"), "{id=3,name=cy}");
  query("select a, b from blank");
  ASSERT_TRUE(records->NextRow());
  EXPECT_EQ(luatest::eval(L, "CLuaHelperInterface:getTableWithRecordSet(rs)"), "nil");
}

TEST_F(RecordSetTables, AMissingRecordSetIsReportedNotPushed) {
  eng::clearMessageBoxes();
  EXPECT_EQ(luatest::eval(L, "CLuaHelperInterface:getTableWithRecordSets(nil)"), "nil");
  bool reported = false;
  for (const auto& box : eng::shownMessageBoxes()) {
    // The match includes the number after "line:", so a message with another number there fails
    // the test.
    reported |= box.text.find("function:getTableWithRecordSets line:57") != std::string::npos;
  }
  EXPECT_TRUE(reported);
  EXPECT_FALSE(CLuaHelperInterface::getTableWithRecordSet(nullptr));
  // The dot call passes no self, so nil lands in the place of the class and the binding raises an
  // argument error instead of the message box above.
  const std::string err = luatest::run(L, "CLuaHelperInterface.getTableWithRecordSets(nil)");
  EXPECT_NE(err.find("error in function 'getTableWithRecordSets'."), std::string::npos) << err;
  // A surplus argument is refused as well.
  EXPECT_NE(luatest::run(L, "CLuaHelperInterface:getTableWithRecordSet(rs, 1)"), "");
}

TEST_F(RecordSetTables, TheTableGoesToTheCallingStateInsideACoroutine) {
  query("select id from hero order by id");
  // A coroutine has its own lua_State. If the table were pushed onto the engine's main state, rows
  // would not receive it and the count of 3 would be lost.
  ASSERT_EQ(luatest::run(L, R"(
      local co = coroutine.wrap(function()
        local rows = CLuaHelperInterface:getTableWithRecordSets(rs)
        coroutine.yield(#rows)
      end)
      rowsSeen = co()
    )"), "");
  EXPECT_EQ(luatest::eval(L, "rowsSeen"), "3");
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(RecordSetTables, NativeCallersPushOntoTheEnginesStack) {
  query("select id from hero where id = 1");
  // On success the table stays on the engine's stack, and the native caller has to remove it.
  ASSERT_TRUE(CLuaHelperInterface::getTableWithRecordSets(records));
  ASSERT_EQ(lua_gettop(L), 1);
  EXPECT_TRUE(lua_istable(L, 1));
  lua_settop(L, 0);
  // The query runs while the engine is still there, because it sets a global in L; only the
  // conversion is tried without one.
  query("select id from hero");
  zortest::SpyLuaEngine::uninstall();
  EXPECT_FALSE(CLuaHelperInterface::getTableWithRecordSets(records));  // no script engine
  // The old state went with its engine, so both pointers are renewed before TearDown uses the
  // fixture again.
  engine = zortest::SpyLuaEngine::install();
  L = engine->state();
}

}  // namespace
