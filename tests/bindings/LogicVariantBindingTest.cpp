// The generated LogicVariant bindings through real Lua: constants, conversions, argument checks
// and what happens to a script's reference when the native object goes away.
#include <gtest/gtest.h>
#include <string>
#include <lua.hpp>
#include "GameSource/GameLogic/LogicVariant.h"
#include "fixtures/LuaTestUtil.h"
#include "PelSpriptModule/PelLuaStack.h"
#include "engine/ReleasePool.h"

namespace {

// Every test creates a stack of its own and reaches Lua through L. Native objects that nobody
// retained live until the shared release pool is drained, so a test decides by its own drain when
// they go away.
class LogicVariantBinding : public ::testing::Test {
protected:
  void SetUp() override {
    stack = CPelLuaStack::create();
    // Without this retain the drains inside the tests would let the stack go, and L with it, while
    // the test still uses both.
    stack->retain();
    L = stack->getLuaState();
  }
  void TearDown() override {
    stack->release();
    // The pool is shared by the tests, so variants made here must not wait in it for the next one.
    eng::ReleasePool::current().drain();
  }
  // run gives an empty string when the code raised nothing, so code that unexpectedly succeeds
  // fails the search for an expected message. The code and the message it gave are both reported.
  bool errorContains(const std::string& code, const std::string& text) {
    const std::string err = luatest::run(L, code);
    EXPECT_NE(err.find(text), std::string::npos) << code << "\n  gave: " << err;
    return err.find(text) != std::string::npos;
  }
  CPelLuaStack* stack = nullptr;
  lua_State* L = nullptr;
};

// The numbering skips 10: Uint64 is 9 and Double is 11. Long has no constant, so a script that
// reads it gets nil rather than an error.
TEST_F(LogicVariantBinding, TagConstantsLiveInTheClassTable) {
  const struct {
    const char* name;
    const char* value;
  } cases[] = {
      {"Invalid", "0"}, {"Bool", "1"},    {"Char", "2"},    {"Int", "3"},     {"Short", "4"},
      {"Int64", "5"},   {"Uint8", "6"},   {"Uint16", "7"},  {"Uint32", "8"},  {"Uint64", "9"},
      {"Double", "11"}, {"Float", "12"},  {"String", "13"}, {"Object", "14"}, {"Array", "15"},
      {"Long", "nil"},
  };
  for (const auto& c : cases) EXPECT_EQ(luatest::eval(L, std::string("LogicVariant.") + c.name), c.value) << c.name;
  // The constant must also agree with the tag a native object reports, not just have the listed
  // number.
  EXPECT_EQ(luatest::eval(L, "LogicVariant:createWithInt(1):getType() == LogicVariant.Int"), "true");
}

// Integers wrap to the width of their type: 2^32 + 7 becomes 7 as Uint32 and 65535 becomes -1 as
// Short. Fractions are cut toward zero, so -7.9 gives -7. NaN, infinity and 1e300 give 0 as Int.
TEST_F(LogicVariantBinding, NumbersConvertWithDefinedResults) {
  // Script numbers are doubles, exact for every integer only up to 2^53, so 2^53 + 1 is already
  // 2^53 when the binding sees it. Uint64 made from -1 holds 2^64 - 1 and is rounded to 2^64 on
  // its way back, while 2^64 - 2048, the largest double below 2^64, survives.
  const struct {
    const char* expr;
    const char* expected;
  } cases[] = {
      {"LogicVariant:createWithUint32(-1):getUint32()", "4294967295"},
      {"LogicVariant:createWithUint32(2^32 + 7):getUint32()", "7"},
      {"LogicVariant:createWithInt(2^32 + 5):getInt()", "5"},
      {"LogicVariant:createWithInt(2^31):getInt()", "-2147483648"},
      {"LogicVariant:createWithInt(-7.9):getInt()", "-7"},
      {"LogicVariant:createWithInt(0/0):getInt()", "0"},
      {"LogicVariant:createWithInt(1/0):getInt()", "0"},
      {"LogicVariant:createWithInt(1e300):getInt()", "0"},
      {"LogicVariant:createWithInt('12'):getInt()", "12"},
      {"LogicVariant:createWithChar(255):getChar()", "255"},
      {"LogicVariant:createWithChar(-1):getChar()", "255"},
      {"LogicVariant:createWithShort(65535):getShort()", "-1"},
      {"LogicVariant:createWithUint8(256 + 3):getUint8()", "3"},
      {"LogicVariant:createWithUint16(-2):getUint16()", "65534"},
      {"LogicVariant:createWithInt64(2^53 + 1):getInt64()", "9007199254740992"},
      {"LogicVariant:createWithInt64(-2^62):getInt64()", "-4611686018427387904"},
      {"LogicVariant:createWithUint64(2^64 - 2048):getUint64()", "18446744073709549568"},
      {"LogicVariant:createWithUint64(-1):getUint64()", "18446744073709551616"},
      {"LogicVariant:createWithFloat(0.1):getFloat()", "0.10000000149011612"},
      {"LogicVariant:createWithFloat(1e300):getFloat()", "inf"},
      {"LogicVariant:createWithDouble(0.1):getDouble()", "0.10000000000000001"},
      {"LogicVariant:createWithString(12):getString()", "12"},
      {"LogicVariant:createWithBool(nil):getBool()", "false"},
  };
  for (const auto& c : cases) EXPECT_EQ(luatest::eval(L, c.expr), c.expected) << c.expr;
}

// The list is read first from Lua and then through its native pointer after a drain, which shows
// that the script's retain keeps the list and the list keeps its elements.
TEST_F(LogicVariantBinding, ListsBuiltByScriptsReadBackInNativeCode) {
  ASSERT_EQ(luatest::run(L, R"(
      list = LogicVariant:createArray()
      list:addVariantWithInt(10)
      list:addWithUint32(4294967295)
      list:addVariantWithString('name')
      list:addWithInt64(-3)
      element = LogicVariant:createWithBool(true)
      list:addVariant(element)
      list:retain()
    )"), "");
  EXPECT_EQ(luatest::eval(L, "list:getVariantSize()"), "5");
  EXPECT_EQ(luatest::eval(L, "list:at(4) == element"), "true");  // one script value per object
  EXPECT_EQ(luatest::eval(L, "list:at(1):getUint32()"), "4294967295");
  // An index past the end of the five elements gives a null variant, not nil, so a script can
  // still call methods on the result.
  EXPECT_EQ(luatest::eval(L, "list:at(9):isNull()"), "true");
  EXPECT_EQ(luatest::eval(L, "list:getArray():count()"), "5");

  lua_getglobal(L, "list");
  // The userdata holds the object's address, hence the one dereference. The cast checks nothing
  // and is right only while the global list is a LogicVariant.
  auto* list = static_cast<LogicVariant*>(*static_cast<void**>(lua_touserdata(L, -1)));
  lua_pop(L, 1);
  eng::ReleasePool::current().drain();  // the script's retain keeps the list
  ASSERT_EQ(list->getVariantSize(), 5);
  EXPECT_EQ(list->at(0)->getInt(), 10);
  EXPECT_EQ(list->at(1)->getUint32(), 4294967295u);
  EXPECT_STREQ(list->at(2)->getString(), "name");
  EXPECT_EQ(list->at(3)->getInt64(), -3);
  EXPECT_TRUE(list->at(4)->getBool());
  // Gives back the retain taken in the script. The native pointer must not be used after this.
  luatest::run(L, "list:release()");
}

// With a dot, 5 stands where the class belongs and is argument #1; with a colon the class is #1,
// so 'x' is reported as #2 and a surplus value as #3.
TEST_F(LogicVariantBinding, WrongArgumentsRaiseTheArgumentError) {
  errorContains("LogicVariant.createWithInt(5)", "error in function 'createWithInt'.");
  errorContains("LogicVariant.createWithInt(5)", "argument #1 is 'number'; 'LogicVariant' expected.");
  errorContains("LogicVariant:createWithInt('x')", "argument #2 is 'string'; 'number' expected.");
  errorContains("LogicVariant:createWithInt(nil)", "argument #2 is 'nil'; 'number' expected.");
  errorContains("LogicVariant:createWithInt(1, 2)", "argument #3 is 'number'; '[no object]' expected.");
  errorContains("LogicVariant:createArray():addVariant(5)", "error in function 'addVariant'.");
  errorContains("LogicVariant:createArray():at()", "error in function 'at'.");
}

TEST_F(LogicVariantBinding, ADestroyedObjectRaisesTheSelfError) {
  ASSERT_EQ(luatest::run(L, "gone = LogicVariant:createWithInt(1)"), "");
  eng::ReleasePool::current().drain();  // nobody kept it
  errorContains("gone:getInt()", "invalid 'self' in function 'getInt'");
  errorContains("LogicVariant:createArray():addVariant(gone)", "");
  // As an argument a destroyed object reads as null: the native side sees nothing to add.
  EXPECT_EQ(luatest::eval(L, "(function() local l = LogicVariant:createArray() l:addVariant(gone) "
                             "return l:getVariantSize() end)()"),
            "0");
}

// getObject is bound as returning eng::Object: the script still gets the element's own class,
// and the same value the list hands out.
TEST_F(LogicVariantBinding, AnObjectReachesScriptsAsItsOwnClass) {
  // Nothing here is retained and a script global does not keep a native object alive, so no drain
  // may come before the last check.
  LogicVariant* element = LogicVariant::createWithInt(42);
  LogicVariant* holder = LogicVariant::createWithObject(element);
  LogicVariant* list = LogicVariant::createArray();
  list->addVariant(element);
  stack->pushObject(holder, "LogicVariant");
  lua_setglobal(L, "holder");
  stack->pushObject(list, "LogicVariant");
  lua_setglobal(L, "list");
  EXPECT_EQ(luatest::eval(L, "tolua.type(holder:getObject())"), "LogicVariant");
  EXPECT_EQ(luatest::eval(L, "holder:getObject():getInt()"), "42");
  // rawequal skips metamethods, so both ways of reaching the element must give the very same
  // userdata.
  EXPECT_EQ(luatest::eval(L, "rawequal(holder:getObject(), list:at(0))"), "true");
}

}  // namespace
