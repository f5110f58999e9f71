// The logic-handler base through the real Lua engine: named callbacks, handler life cycle, and
// the PostMethod reference contract between the scripts and the logic objects.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <lua.hpp>
#include "GameSource/GameLogic/LogicHandler.h"
#include "PelSpriptModule/PelLuaStack.h"
#include "engine/ReleasePool.h"
#include "engine/script/LuaRefs.h"
#include "fixtures/LuaTestUtil.h"
#include "fixtures/SpyLuaEngine.h"

namespace {

// Records what PostMethod saw; optionally releases the list once, as the login and game logic do.
class ProbeLogic : public CLogicHandler {
public:
  ProbeLogic(LogicNode type, bool consumes) : CLogicHandler(type), m_consumes(consumes) {}
  void PostMethod(const char* name, LogicVariant* args) override {
    // The base runs before anything is recorded, so a reference taken or dropped by it would show
    // up in countAtEntry.
    CLogicHandler::PostMethod(name, args);
    // Building a std::string from a null pointer is undefined, so a null name is recorded as
    // empty.
    lastName = name ? name : "";
    countAtEntry = args ? args->retainCount() : 0;
    // The value -1 stands for no list at all, which keeps that case apart from an empty list of
    // size 0.
    sizeAtEntry = args ? args->getVariantSize() : -1;
    // This comes last because the release may free the list, and args must not be read after it.
    if (m_consumes && args) args->release();
  }
  std::string lastName;
  unsigned countAtEntry = 0;
  int sizeAtEntry = -1;

private:
  bool m_consumes;
};

// Tests use the inherited L to run script code and the inherited engine to see, in removed, how
// often each handler id was given back.
class LogicHandlerTest : public zortest::SpyLuaEngineTest {
protected:
  // Hands the logic object to the scripts as the global `logic`.
  void expose(CLogicHandler* logic) {
    engine->getLuaStack()->pushObject(logic, "CLogicHandler");
    lua_setglobal(L, "logic");
  }
};

TEST_F(LogicHandlerTest, UnregisteredNamesCallNothing) {
  CLogicHandler logic(Logic_Update);
  // Zero means that no handler is registered under the name.
  EXPECT_EQ(logic.getScriptMethod("Nothing"), 0);
  EXPECT_EQ(logic.callScriptMethod("Nothing").getType(), ScriptVariantType::Invalid);
  EXPECT_EQ(logic.callScriptMethod("Nothing", 1, 2u).getType(), ScriptVariantType::Invalid);
  logic.OnEnter();  // nothing registered: nothing happens
  logic.OnClose();
  logic.callLuaScriptMethod("Nothing", {CPelLuaValue::intValue(1), CPelLuaValue::stringValue("x")});
  // An empty Lua stack shows that none of the calls above left a value behind, even though the
  // last one carried arguments.
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_TRUE(logic.InitLogic());
  EXPECT_EQ(logic.getType(), Logic_Update);
}

TEST_F(LogicHandlerTest, CallbacksReceiveTheirArgumentsInOrder) {
  CLogicHandler logic(Logic_Login);
  logic.RegisterScriptMethod("Recv", luatest::recorder(L));
  // The template arguments fix the types passed on. The unsigned char has to reach Lua as the
  // number 3, not as a one-character string.
  logic.callScriptMethod<unsigned char, unsigned int>("Recv", 3, 7);
  EXPECT_EQ(luatest::eval(L, "count"), "2");
  EXPECT_EQ(luatest::eval(L, "received"), "3,7");

  CPelLuaValueDict row;
  row["id"] = CPelLuaValue::intValue(9);
  logic.callLuaScriptMethod("Recv", {CPelLuaValue::arrayValue({CPelLuaValue::dictValue(row)})});
  // The nested values become nested Lua tables: the array is a table indexed from 1 whose first
  // entry is the row.
  EXPECT_EQ(luatest::eval(L, "received"), "{1={id=9}}");

  logic.RegisterScriptMethod(CLogicHandler::ScriptMethod_OnEnter, luatest::recorder(L));
  logic.OnEnter();
  EXPECT_EQ(luatest::eval(L, "count"), "0");
  EXPECT_EQ(luatest::eval(L, "calls"), "1");
}

TEST_F(LogicHandlerTest, ASecondHandlerReplacesAndGivesBackTheFirst) {
  CLogicHandler logic(Logic_Update);
  const int first = luatest::handler(L, "function() which = 'first' end");
  const int second = luatest::handler(L, "function() which = 'second' end");
  logic.RegisterScriptMethod("OnEnter", first);
  logic.RegisterScriptMethod("OnEnter", second);
  EXPECT_EQ(engine->removed[first], 1);
  // The id no longer leads to a function, so the first closure was really let go and not just
  // dropped from the handler's own table.
  EXPECT_FALSE(engine->getLuaStack()->pushFunctionByHandler(first));
  logic.OnEnter();
  EXPECT_EQ(luatest::eval(L, "which"), "second");
  logic.RegisterScriptMethod("OnEnter", second);  // the same id again: kept, not given back
  // Giving the id back here would kill the callback that is still registered under it.
  EXPECT_EQ(engine->removed[second], 0);
}

TEST_F(LogicHandlerTest, DestructionGivesEveryHandlerBackOnce) {
  std::vector<int> ids;
  {
    auto* logic = new CLogicHandler(Logic_Update);
    for (const char* name : {"B", "A", "C"}) {
      ids.push_back(luatest::handler(L, "function() end"));
      logic->RegisterScriptMethod(name, ids.back());
    }
    // The object was created with new and nothing else retained it, so this release destroys it
    // and the destructor hands back the ids.
    logic->release();
  }
  for (int id : ids) EXPECT_EQ(engine->removed[id], 1) << id;
  // The loop shows one return for each id; the size shows that no other id was given back as well.
  EXPECT_EQ(engine->removed.size(), 3u);
}

TEST_F(LogicHandlerTest, ScriptsRegisterFunctionsThroughTheBinding) {
  auto* logic = new CLogicHandler(Login_Game);
  expose(logic);
  ASSERT_EQ(luatest::run(L, "logic:RegisterScriptMethod('OnClose', function() closed = true end)"), "");
  // Handler ids are positive, which leaves 0 free to mean not registered.
  EXPECT_GT(logic->getScriptMethod("OnClose"), 0);
  logic->OnClose();
  EXPECT_EQ(luatest::eval(L, "closed"), "true");
  EXPECT_EQ(luatest::eval(L, "logic:getType() == Login_Game"), "true");

  const std::string err = luatest::run(L, "logic:RegisterScriptMethod('OnClose', 5)");
  // Lua counts self as argument 1 and the name as 2, so the function is argument 3 in the message.
  EXPECT_NE(err.find("argument #3 is 'number'; 'LUA_FUNCTION' expected."), std::string::npos) << err;
  const std::string nilErr = luatest::run(L, "logic:RegisterScriptMethod('OnClose', nil)");
  EXPECT_NE(nilErr.find("error in function 'RegisterScriptMethod'."), std::string::npos) << nilErr;
  logic->release();
  // The global still refers to the destroyed object. The binding has to notice this and raise a
  // Lua error before it touches the freed memory.
  const std::string stale = luatest::run(L, "logic:getType()");
  EXPECT_NE(stale.find("invalid 'self' in function 'getType'"), std::string::npos) << stale;
}

TEST_F(LogicHandlerTest, ANilNameGivesTheHandlerBack) {
  auto* logic = new CLogicHandler(Logic_Update);
  expose(logic);
  // The binding turns the script function into a handler id before the name is looked at. With a
  // nil name there is nowhere to keep that id, so it must be given back or the function would stay
  // referenced for good; the equal counts prove that it was.
  const size_t before = eng::lua::functionCount(L);
  ASSERT_EQ(luatest::run(L, "logic:RegisterScriptMethod(nil, function() end)"), "");
  EXPECT_EQ(eng::lua::functionCount(L), before);
  EXPECT_EQ(engine->removed.size(), 1u);
  logic->release();
}

TEST_F(LogicHandlerTest, TheLogicNodeConstants) {
  EXPECT_EQ(luatest::eval(L, "{Logic_Update, Logic_Login, Login_Game, Login_Max}"), "{1=0,2=1,3=2,4=3}");
}

// Step by step: the script builds the list, adds one reference, posts it. The base keeps its
// hands off; a consuming logic releases once, which with the factory's pending release balances
// the script's reference.
TEST_F(LogicHandlerTest, PostMethodReferenceContract) {
  // createArray returns a list with one reference whose release is still pending in the pool, and
  // retain adds a second, so PostMethod sees a count of 2.
  const char* post = R"(
      list = LogicVariant:createArray()
      list:addVariantWithInt(1)
      list:addVariantWithString('two')
      list:retain()
      logic:PostMethod('Request', list)
    )";
  for (bool consumes : {false, true}) {
    auto* logic = new ProbeLogic(Logic_Login, consumes);
    expose(logic);
    ASSERT_EQ(luatest::run(L, post), "");
    EXPECT_EQ(logic->lastName, "Request");
    EXPECT_EQ(logic->countAtEntry, 2u) << "the factory's pending release and the script's";
    EXPECT_EQ(logic->sizeAtEntry, 2);
    EXPECT_EQ(luatest::eval(L, "list:retainCount()"), consumes ? "1" : "2");
    // Draining carries out the factory's pending release. The consumed list goes from 1 to 0 and
    // is freed, so the script's variable becomes an invalid self; the other goes from 2 to 1 and
    // stays alive.
    eng::ReleasePool::current().drain();
    if (consumes) {
      EXPECT_NE(luatest::run(L, "list:getVariantSize()").find("invalid 'self'"), std::string::npos);
    } else {
      EXPECT_EQ(luatest::eval(L, "list:retainCount()"), "1");  // the script must release it
      luatest::run(L, "list:release()");
    }
    // Leaving out the list gives PostMethod a null args, which the probe records as size -1.
    ASSERT_EQ(luatest::run(L, "logic:PostMethod('NameOnly')"), "");
    EXPECT_EQ(logic->lastName, "NameOnly");
    EXPECT_EQ(logic->sizeAtEntry, -1);
    logic->release();
  }
}

TEST_F(LogicHandlerTest, NoScriptEngineIsNoFault) {
  auto* logic = new CLogicHandler(Logic_Update);
  // The id 41 is a plain number with no Lua function behind it; it only has to be on record when
  // the engine goes away.
  logic->RegisterScriptMethod("OnEnter", 41);
  zortest::SpyLuaEngine::uninstall();
  EXPECT_TRUE(logic->callScriptMethod("OnEnter").isNull());
  logic->callLuaScriptMethod("OnEnter", {CPelLuaValue::intValue(1)});
  // Replacing 41 would normally give it back to the engine, and this must also work when there is
  // none.
  logic->RegisterScriptMethod("OnEnter", 42);
  logic->release();  // gives its ids back to nobody
  // A new engine is installed so that the fixture's pointer is valid again when the test is torn
  // down.
  engine = zortest::SpyLuaEngine::install();
}

}  // namespace
