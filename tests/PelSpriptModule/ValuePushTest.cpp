// What a script receives for the values native code pushes: variants (flattened) and plain
// values (tables), and how the pushes behave when the Lua stack cannot hold them.
#include <gtest/gtest.h>
#include <climits>
#include <functional>
#include <string>
#include <lua.hpp>
#include "GameSource/GameLogic/LogicVariant.h"
#include "fixtures/LuaTestUtil.h"
#include "PelSpriptModule/PelLuaStack.h"
#include "PelSpriptModule/PelLuaValue.h"
#include "engine/ReleasePool.h"
#include "engine/StringObject.h"
#include "engine/script/LuaRefs.h"

namespace {

// Each test owns a fresh stack with a recorder in it. Values pushed by the test become the
// recorder's arguments, and what it saw is read back as text.
class ValuePush : public ::testing::Test {
protected:
  void SetUp() override {
    stack = CPelLuaStack::create();
    // Adds the test's own reference; the one from create() stays pending in the pool until
    // TearDown drains it, together with the variants made by the tests.
    stack->retain();
    L = stack->getLuaState();
    record = luatest::recorder(L);
  }
  void TearDown() override {
    stack->release();
    eng::ReleasePool::current().drain();
  }

  // Calls the recorder with the variant's values; the number of values pushed.
  int callWith(const ScriptVariant& v) {
    int count = 0;
    EXPECT_TRUE(stack->PushVariant(v, count));
    // The count filled in by PushVariant is passed on as the number of arguments, so an empty
    // variant still calls the recorder, with none.
    stack->executeFunctionByHandler(record, count);
    stack->clean();
    return count;
  }
  std::string received() { return luatest::eval(L, "received"); }

  CPelLuaStack* stack = nullptr;
  lua_State* L = nullptr;
  int record = 0;
};

// Integer width decides the sign. Unsigned 32-bit values are read as signed, so 4294967295 arrives
// as -1, while the same number as unsigned 64-bit stays exact. A char is taken as unsigned (0xFF
// gives 255), a short as signed (0xFFFF gives -1). A float is widened to double, which makes its
// rounding visible.
TEST_F(ValuePush, VariantsArriveAsTheScriptsExpect) {
  const struct {
    const char* name;
    std::function<ScriptVariant()> make;
    const char* expected;
  } cases[] = {
      {"uint32 max as -1", [] { return ScriptVariant(4294967295u); }, "-1"},
      {"uint32 2^31 negative", [] { return ScriptVariant(2147483648u); }, "-2147483648"},
      {"uint64 exact", [] { return ScriptVariant(4294967295ull); }, "4294967295"},
      {"uint64 2^53 exact", [] { return ScriptVariant(9007199254740992ull); }, "9007199254740992"},
      {"int64 negative", [] { return ScriptVariant(-5000000000ll); }, "-5000000000"},
      {"char 0xFF as 255", [] { return ScriptVariant(static_cast<char>(0xFF)); }, "255"},
      {"short 0xFFFF as -1", [] { return ScriptVariant(static_cast<short>(0xFFFF)); }, "-1"},
      {"uint8", [] { return ScriptVariant(static_cast<unsigned char>(200)); }, "200"},
      {"uint16", [] { return ScriptVariant(static_cast<unsigned short>(65535)); }, "65535"},
      {"int min", [] { return ScriptVariant(INT_MIN); }, "-2147483648"},
      {"bool", [] { return ScriptVariant(true); }, "true"},
      {"double", [] { return ScriptVariant(0.5); }, "0.5"},
      {"float widened", [] { return ScriptVariant(0.1f); }, "0.10000000149011612"},
      {"string", [] { return ScriptVariant("text"); }, "text"},
      {"null object as nil", [] { return ScriptVariant(static_cast<eng::Object*>(nullptr)); }, "nil"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(callWith(c.make()), 1) << c.name;
    EXPECT_EQ(received(), c.expected) << c.name;
  }
}

TEST_F(ValuePush, ArraysFlattenDepthFirstAndEmptiesPushNothing) {
  LogicVariant* inner = LogicVariant::createArray();
  inner->addVariantWithInt(2);
  inner->addVariantWithString("b");
  LogicVariant* outer = LogicVariant::createArray();
  outer->addVariantWithInt(1);
  outer->addVariant(inner);
  outer->addVariantWithBool(false);
  // The outer list holds 1, then the list 2 and "b", then false. The nested list is opened in
  // place, so four separate arguments arrive and no table.
  EXPECT_EQ(callWith(*outer), 4);
  EXPECT_EQ(received(), "1,2,b,false");

  // A null variant and an empty array both push nothing and still count as success.
  EXPECT_EQ(callWith(ScriptVariant()), 0);
  EXPECT_EQ(luatest::eval(L, "count"), "0");
  EXPECT_EQ(callWith(*LogicVariant::createArray()), 0);

  ScriptVariant longValue;
  longValue.setLong(7);  // never produced; not pushed
  EXPECT_EQ(callWith(longValue), 0);
}

TEST_F(ValuePush, ObjectsArriveAsTrackedEngineObjects) {
  eng::StringObject* text = eng::StringObject::create("x");
  EXPECT_EQ(callWith(ScriptVariant(static_cast<eng::Object*>(text))), 1);
  // Only the first eight characters are compared, because an address follows the type name.
  EXPECT_EQ(luatest::eval(L, "received:sub(1, 8)"), "userdata");
  EXPECT_TRUE(eng::lua::isTracked(L, text));
}

TEST_F(ValuePush, ManyArgumentsWorkOrAreRefusedCleanly) {
  auto listOf = [](int n) {
    LogicVariant* list = LogicVariant::createArray();
    for (int i = 0; i < n; ++i) list->addVariantWithInt(i);
    return list;
  };
  // 5000 values fit below Lua's limit of about 8000 stack slots; the 9000 further down do not.
  EXPECT_EQ(callWith(*listOf(5000)), 5000);
  EXPECT_EQ(luatest::eval(L, "count"), "5000");

  luatest::run(L, "calls = 0");
  int count = 0;
  EXPECT_FALSE(stack->PushVariant(*listOf(9000), count));
  // A refusal has to leave a count of 0 and an untouched stack, so that a caller never goes on
  // with half of the arguments.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(lua_gettop(L), 0);
}

// Close to the limit the room is only there when asked for in one go, not a chunk at a time.
TEST_F(ValuePush, AListJustBelowTheLimitIsPushedWhole) {
  LogicVariant* list = LogicVariant::createArray();
  for (int i = 0; i < 7990; ++i) list->addVariantWithInt(i);
  int count = 0;
  EXPECT_TRUE(stack->PushVariant(*list, count));
  EXPECT_EQ(count, 7990);
  ASSERT_EQ(lua_gettop(L), 7990);
  // The list holds 0 to 7989 in order: the first value lies at the bottom and the last on top.
  EXPECT_EQ(lua_tointeger(L, 1), 0);
  EXPECT_EQ(lua_tointeger(L, -1), 7989);
  stack->clean();
}

TEST_F(ValuePush, AListThatHoldsItselfIsRefused) {
  LogicVariant* list = LogicVariant::createArray();
  list->addVariantWithInt(1);
  // Flattening such a list would never end. The push has to give up and also take back the 1 that
  // comes before the cycle.
  list->getArray()->addObject(list);  // the adder refuses this; the array itself does not
  int count = 0;
  EXPECT_FALSE(stack->PushVariant(*list, count));
  EXPECT_EQ(lua_gettop(L), 0);
  list->getArray()->removeObjectAtIndex(1);  // break the cycle so the list can go
}

TEST_F(ValuePush, PlainValuesBecomeNumbersStringsAndTables) {
  CPelLuaValueDict row;
  row["id"] = CPelLuaValue::intValue(7);
  row["name"] = CPelLuaValue::stringValue("ann");
  row["big"] = CPelLuaValue::int64Value(1ll << 40);
  row["ok"] = CPelLuaValue::booleanValue(true);
  row["rate"] = CPelLuaValue::floatValue(0.1f);
  CPelLuaValueArray list;
  list.push_back(CPelLuaValue::dictValue(row));
  list.push_back(CPelLuaValue::arrayValue({}));
  list.push_back(CPelLuaValue::stringValue(nullptr));

  // The whole array becomes one table, so the call below passes a single argument.
  ASSERT_TRUE(stack->pushLuaValueArray(list));
  stack->executeFunctionByHandler(record, 1);
  stack->clean();
  // List entries are numbered from 1, the null string arrives as an empty one, and dictionary keys
  // appear in alphabetical order rather than in the order they were set.
  EXPECT_EQ(received(),
            "{1={big=1099511627776,id=7,name=ann,ok=true,rate=0.10000000149011612},2={},3=}");
}

TEST_F(ValuePush, NestingBeyondTheStackIsRefusedWhole) {
  // Each level of a dictionary keeps two stack slots; Lua grants about 8000.
  CPelLuaValue value = CPelLuaValue::intValue(1);
  // 5000 levels at two slots each would need about 10000 slots, more than Lua grants.
  for (int i = 0; i < 5000; ++i) {
    CPelLuaValueDict wrap;
    // Moved rather than copied, because a copy would duplicate all the levels built so far on
    // every pass.
    wrap["k"] = std::move(value);
    value = CPelLuaValue::dictValue(std::move(wrap));
  }
  EXPECT_FALSE(stack->pushLuaValue(value));
  // The levels already opened must be removed again; no partial table may remain.
  EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
