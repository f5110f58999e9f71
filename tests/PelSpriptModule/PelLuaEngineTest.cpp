// The script engine installed in the engine's manager: both call paths, the engine events and
// the node's script-event table, through real Lua.
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <lua.hpp>
#include "PelSpriptModule/PelLuaEngine.h"
#include "PelSpriptModule/PelLuaStack.h"
#include "engine/ActionInstant.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "engine/Node.h"
#include "engine/Touch.h"
#include "engine/ReleasePool.h"
#include "engine/Scheduler.h"
#include "engine/script/LuaRefs.h"
#include "fixtures/LuaTestUtil.h"
#include "fixtures/SpyLuaEngine.h"

namespace {

// The inherited fixture supplies the spy engine and the Lua state L. The tests hand the recorder's
// id to an engine call or a node, then read three globals it leaves behind: received (the
// arguments of the last call joined by commas), count (how many there were) and calls (the running
// total).
class LuaEngine : public zortest::SpyLuaEngineTest {
protected:
  // The base SetUp must run first, because the recorder is registered in the Lua state that it
  // prepares.
  void SetUp() override {
    SpyLuaEngineTest::SetUp();
    record = luatest::recorder(L);
  }
  std::string received() { return luatest::eval(L, "received"); }
  std::string calls() { return luatest::eval(L, "calls"); }

  // Handler id of the recorder. A valid id is not zero; the tests use 0 to mean that there is no
  // handler.
  int record = 0;
};

// A variant call with handler 0 gives an Int variant of 0, while a real handler gives a null
// variant even though the function returned 7. Callers therefore cannot read a script's result on
// this path.
TEST_F(LuaEngine, VariantPathFlattensAndNeverReturnsTheScriptsResult) {
  const int returnsSeven = luatest::handler(L, "function() return 7 end");
  ScriptVariant none = engine->executeFunction(0, ScriptVariant(5));
  EXPECT_EQ(none.getType(), ScriptVariantType::Int);
  EXPECT_EQ(none.getInt(), 0);
  EXPECT_TRUE(engine->executeFunction(returnsSeven, ScriptVariant()).isNull());

  // Each variant becomes an argument of its own, so an unsigned char 3 and an unsigned 7 arrive as
  // "3,7" with a count of 2.
  engine->executeFunction(record, static_cast<unsigned char>(3), 7u);
  EXPECT_EQ(luatest::eval(L, "count"), "2");
  EXPECT_EQ(received(), "3,7");
  engine->executeFunction(record, 1.5f, 2.5f, "a", "b");
  EXPECT_EQ(received(), "1.5,2.5,a,b");
  // Without values the handler still runs, with no arguments at all.
  engine->executeFunction(record);
  EXPECT_EQ(luatest::eval(L, "count"), "0");
  EXPECT_EQ(lua_gettop(L), 0);
}

// Unlike variants, each element of the vector is exactly one argument, and dictionaries and arrays
// stay tables. 1 << 40 arrives exactly as 1099511627776, since a Lua double holds whole numbers up
// to 2^53.
TEST_F(LuaEngine, ValuePathPushesTablesAndCallsNothingForHandlerZero) {
  CPelLuaValueDict dict;
  dict["a"] = CPelLuaValue::intValue(1);
  dict["b"] = CPelLuaValue::stringValue("two");
  std::vector<CPelLuaValue> values = {CPelLuaValue::dictValue(dict), CPelLuaValue::arrayValue({}),
                                      CPelLuaValue::int64Value(1ll << 40)};
  engine->executeFunction(record, values);
  EXPECT_EQ(received(), "{a=1,b=two},{},1099511627776");
  // With handler 0 nothing may be called and no pushed value may stay behind, so calls remains 1
  // and the Lua stack is empty.
  engine->executeFunction(0, values);
  EXPECT_EQ(calls(), "1");
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaEngine, NodeEventsNameTheirKind) {
  eng::Node* node = eng::Node::create();
  node->registerScriptHandler(record);
  const char* names[] = {"enter", "exit", "enterTransitionFinish", "exitTransitionStart"};
  // The kind is an index into names. The handler gets the name and then the node, hence a count of
  // 2. The pattern keeps only the text before the first comma, because the node prints with an
  // address that differs from run to run.
  for (int kind = 0; kind < 4; ++kind) {
    engine->executeNodeEvent(node, kind);
    EXPECT_EQ(luatest::eval(L, "received:match('^[^,]*')"), names[kind]);
    EXPECT_EQ(luatest::eval(L, "count"), "2");
  }
  // Kinds outside 0 to 3 return 0 without reaching the script, which is why calls stays at the
  // four from the loop.
  EXPECT_EQ(engine->executeNodeEvent(node, 7), 0);
  EXPECT_EQ(engine->executeNodeEvent(node, -1), 0);
  EXPECT_EQ(calls(), "4");

  node->unregisterScriptHandler();
  // Unregistering gives the handler back to the engine exactly once; the spy counts removals per
  // id. After that an enter event finds no handler and returns 0.
  EXPECT_EQ(engine->removed[record], 1);
  EXPECT_EQ(engine->executeNodeEvent(node, 0), 0);
}

TEST_F(LuaEngine, NodeEventsComeFromTheNodeAndGiveTheHandlersResult) {
  const int handler = luatest::handler(L, R"(function(kind, node)
      lastKind = kind
      sameNode = (node == theNode)
      return 5
    end)");
  eng::Node* node = eng::Node::create();
  // The object is pushed and lua_setglobal pops it again, so the Lua stack stays level. The
  // handler can then test that the event passes the very same Lua object as theNode.
  engine->getLuaStack()->pushObject(node, "eng::Node");
  lua_setglobal(L, "theNode");
  node->registerScriptHandler(handler);
  // Node events pass the script's number back, here 5, in contrast to the variant path.
  EXPECT_EQ(engine->executeNodeEvent(node, eng::kNodeOnExit), 5);
  // The direct call above left lastKind at "exit", so reading "enter" now shows that the node's
  // own onEnter went through the engine.
  node->onEnter();
  EXPECT_EQ(luatest::eval(L, "lastKind"), "enter");
  EXPECT_EQ(luatest::eval(L, "sameNode"), "true");
  node->onExit();
}

TEST_F(LuaEngine, ScriptsKeepNoDestroyedNode) {
  ASSERT_EQ(luatest::run(L, R"(
      node = eng.Node:create()
      node:setTag(4)
      node:registerScriptHandler(function() end)
    )"), "");
  EXPECT_EQ(luatest::eval(L, "node:getTag()"), "4");
  // Counted while the node is still alive, so that the drop by one after the drain can only be its
  // handler.
  const size_t handlers = eng::lua::functionCount(L);
  eng::ReleasePool::current().drain();  // nobody kept the node
  EXPECT_EQ(eng::lua::functionCount(L), handlers - 1);  // its handler went with it
  // The global still holds the Lua object although the node is gone. The binding must answer with
  // a Lua error rather than reach into freed memory; run() returns that error's text, or an empty
  // string on success.
  const std::string err = luatest::run(L, "node:getTag()");
  EXPECT_NE(err.find("invalid 'self' in function 'getTag'"), std::string::npos) << err;
}

// Event 0 is registered twice, so the second handler replaces the first, and event 5 is
// unregistered without ever having been set. The script's retain adds a reference to the one
// pending from the factory.
TEST_F(LuaEngine, NodeScriptEventTableGivesReplacedHandlersBack) {
  ASSERT_EQ(luatest::run(L, R"(
      node = eng.Node:create()
      node:retain()
      node:registerScriptEvent(0, function() end)
      node:registerScriptEvent(0, function() end)
      node:registerScriptEvent(1, function() end)
      node:unregisterScriptEvent(5)
    )"), "");
  lua_getglobal(L, "node");
  // The userdata block holds a pointer to the object, not the object itself, hence the extra
  // dereference.
  auto* node = static_cast<eng::Node*>(*static_cast<void**>(lua_touserdata(L, -1)));
  lua_pop(L, 1);
  const int first = node->getScriptEvent(0) - 1;  // ids count up: the replaced one came before
  EXPECT_EQ(engine->removed[first], 1);
  // Both ids are read now because the node is destroyed below and cannot be asked afterwards.
  const int zero = node->getScriptEvent(0);
  const int one = node->getScriptEvent(1);
  EXPECT_EQ(node->getScriptEvent(5), 0);
  // Drops the script's own reference; the drain that follows drops the last one, and the node then
  // gives back the handlers it still has.
  luatest::run(L, "node:release()");
  eng::ReleasePool::current().drain();  // the factory's pending release
  EXPECT_EQ(engine->removed[zero], 1);
  EXPECT_EQ(engine->removed[one], 1);
  // Only the replaced handler and the two live ones were removed. Unregistering the empty event 5
  // added no entry.
  EXPECT_EQ(engine->removed.size(), 3u);
}

// A timer that carries a handler id passes its delta as the single argument. A timer with id 0
// returns 0 and calls nothing, so calls stays 1.
TEST_F(LuaEngine, ScheduledScriptFunctionsReceiveDelta) {
  eng::Timer timer(record, 0);
  engine->executeSchedule(&timer, 0.25f, nullptr);
  EXPECT_EQ(received(), "0.25");
  eng::Timer none(0, 0);
  EXPECT_EQ(engine->executeSchedule(&none, 0.25f, nullptr), 0);
  EXPECT_EQ(calls(), "1");
}

TEST_F(LuaEngine, LayerTouchesArriveInDrawingCoordinates) {
  eng::Layer* layer = eng::Layer::create();
  EXPECT_EQ(engine->executeLayerTouchEvent(layer, 0, nullptr), 0);  // no handler yet
  layer->registerScriptTouchHandler(record);
  auto* a = eng::autoreleased(new eng::Touch);
  auto* b = eng::autoreleased(new eng::Touch);
  a->setTouchInfo(1, 10, 20);
  b->setTouchInfo(2, 30, 40);
  // The expected points come from the director's own conversion, so the test does not depend on a
  // particular view size.
  const eng::Point pa = eng::Director::shared()->convertToGL(eng::Point(10, 20));
  const eng::Point pb = eng::Director::shared()->convertToGL(eng::Point(30, 40));
  // Lua prints whole numbers without a decimal point, so the expected text must be built from
  // integers too.
  auto num = [](float v) { return std::to_string(static_cast<long long>(v)); };

  const char* kinds[] = {"began", "moved", "ended", "cancelled"};
  for (int kind = 0; kind < 4; ++kind) {
    // A single touch arrives as three plain arguments: the kind's name, x and y.
    engine->executeLayerTouchEvent(layer, kind, a);
    EXPECT_EQ(received(), std::string(kinds[kind]) + "," + num(pa.x) + "," + num(pa.y));
  }
  eng::TouchSet set;
  set.add(a);
  set.add(b);
  // Several touches arrive as the name plus one flat table, two entries per touch in the order
  // they were added: x and y of a at 1 and 2, those of b at 3 and 4.
  engine->executeLayerTouchesEvent(layer, 1, &set);
  EXPECT_EQ(received(), "moved,{1=" + num(pa.x) + ",2=" + num(pa.y) + ",3=" + num(pb.x) + ",4=" + num(pb.y) + "}");
  // Kinds 4 and -1 are out of range and must not call the script: four single touches and one
  // group make 5 calls.
  EXPECT_EQ(engine->executeLayerTouchEvent(layer, 4, a), 0);
  EXPECT_EQ(engine->executeLayerTouchesEvent(layer, -1, &set), 0);
  EXPECT_EQ(calls(), "5");
}

// The target is an optional argument: a null target gives a call without arguments, a node gives
// one argument and becomes tracked by the Lua binding. An action without a script handler returns
// 0 and leaves calls at 2.
TEST_F(LuaEngine, CallFunctionActionsHandOverTheirTarget) {
  eng::CallFunc* call = eng::CallFunc::create(record);
  engine->executeCallFuncActionEvent(call, nullptr);
  EXPECT_EQ(luatest::eval(L, "count"), "0");
  eng::Node* node = eng::Node::create();
  engine->executeCallFuncActionEvent(call, node);
  EXPECT_EQ(luatest::eval(L, "count"), "1");
  EXPECT_TRUE(eng::lua::isTracked(L, node));
  eng::CallFunc* native = eng::CallFunc::create(nullptr, nullptr);
  EXPECT_EQ(engine->executeCallFuncActionEvent(native, node), 0);
  EXPECT_EQ(calls(), "2");
}

// note() builds handlers that log their name followed by their argument count, so "selected0"
// means called with nothing. The tap handler, by contrast, gets the item's tag and the item
// itself. The bare item shows that the same three calls raise no error when no handler is
// registered.
TEST_F(LuaEngine, MenuItemsFireTheirEventsWithoutArguments) {
  ASSERT_EQ(luatest::run(L, R"(
      log = {}
      local function note(what) return function(...) log[#log + 1] = what .. select('#', ...) end end
      item = eng.MenuItem:create()
      item:setTag(9)
      item:registerScriptEvent(0, note('activate'))
      item:registerScriptEvent(1, note('selected'))
      item:registerScriptEvent(2, note('unselected'))
      item:registerScriptTapHandler(function(tag, it) tap = tag sameItem = (it == item) return 3 end)
      item:selected()
      item:activate()
      item:unselected()
      bare = eng.MenuItem:create()
      bare:selected()
      bare:activate()
      bare:unselected()
    )"), "");
  EXPECT_EQ(luatest::eval(L, "table.concat(log, ',')"), "selected0,activate0,unselected0");
  EXPECT_EQ(luatest::eval(L, "tap"), "9");
  EXPECT_EQ(luatest::eval(L, "sameItem"), "true");
  EXPECT_EQ(engine->executeMenuItemEvent(nullptr), 0);
}

// Delivery is synchronous: heard is already set when the posting script returns. The handler is
// unregistered afterwards because the centre is shared, and the event then returns 0.
TEST_F(LuaEngine, NotificationsReachTheCentresScriptHandler) {
  ASSERT_EQ(luatest::run(L, R"(
      eng.NotificationCenter:shared():registerScriptHandler(function(name) heard = name end)
      eng.NotificationCenter:shared():postNotification('Ping')
    )"), "");
  EXPECT_EQ(luatest::eval(L, "heard"), "Ping");
  eng::NotificationCenter::shared()->unregisterScriptHandler();
  EXPECT_EQ(engine->executeNotificationEvent(eng::NotificationCenter::shared(), "Ping"), 0);
}

TEST_F(LuaEngine, RunsScriptsAndCleansTheStack) {
  // The script returns two values, but the engine call reports only success (0) or failure (1) and
  // removes the values itself.
  EXPECT_EQ(engine->executeString("x = 1 return 1, 2"), 0);
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_EQ(engine->executeString("syntax error here"), 1);
  luatest::run(L, "function seven() return 7 end");
  EXPECT_EQ(engine->executeGlobalFunction("seven"), 7);
  EXPECT_EQ(engine->getScriptType(), eng::kScriptTypeLua);
  // Once removed, the id no longer resolves to a function.
  engine->removeScriptHandler(record);
  EXPECT_FALSE(engine->getLuaStack()->pushFunctionByHandler(record));
}

// A binding that calls back into scripts keeps its own arguments: each way into the scripts,
// run from inside a native function, leaves the stack as it found it (also after a script error
// that the trace-back handler saw).
TEST_F(LuaEngine, CallsMadeFromInsideABindingKeepItsArguments) {
  luatest::run(L, "function seven() return 7 end function __G__TRACKBACK__(m) traced = m end");
  // Used by the "error" case. The global trace-back function above stores the message in traced,
  // which proves after the loop that it really ran.
  const int fails = luatest::handler(L, "function() error('boom') end");
  struct Case {
    const char* name;
    std::function<void(zortest::SpyLuaEngine*)> call;
  };
  // A lua_CFunction has to be a lambda without captures, so the case list and the engine pointer
  // are static to be reachable from it.
  static std::vector<Case> cases;
  cases = {
      {"string", [](zortest::SpyLuaEngine* e) { e->executeString("local a = 1 return a, 2"); }},
      {"global", [](zortest::SpyLuaEngine* e) { e->executeGlobalFunction("seven"); }},
      {"variant", [this](zortest::SpyLuaEngine* e) { e->executeFunction(record, 1, "x"); }},
      {"values", [this](zortest::SpyLuaEngine* e) { e->executeFunction(record, {CPelLuaValue::intValue(4)}); }},
      {"error", [fails](zortest::SpyLuaEngine* e) { e->executeFunction(fails, ScriptVariant(1)); }},
  };
  static zortest::SpyLuaEngine* current;
  current = engine;
  for (size_t i = 0; i < cases.size(); ++i) {
    // Lua calls nested(i, 'kept'), so two arguments are on the stack. If the inner call leaves
    // them alone, the height is still 2 and slot 2 still holds 'kept', giving "2,kept". A leftover
    // value would raise the number, and one pop too many would lose the text.
    lua_pushcfunction(L, [](lua_State* S) -> int {
      const int which = static_cast<int>(lua_tointeger(S, 1));
      cases[static_cast<size_t>(which)].call(current);
      lua_pushinteger(S, lua_gettop(S));
      lua_pushvalue(S, 2);
      return 2;
    });
    lua_setglobal(L, "nested");
    EXPECT_EQ(luatest::eval(L, "table.concat({nested(" + std::to_string(i) + ", 'kept')}, ',')"),
              "2,kept") << cases[i].name;
  }
  EXPECT_EQ(luatest::eval(L, "traced ~= nil"), "true");
  EXPECT_EQ(lua_gettop(L), 0);
  // The closures capture this fixture, and a static vector would keep them beyond its life.
  cases.clear();
}

// defaultEngine() creates the engine on first use and then returns the same one. The manager owns
// an engine given to it, so removing it there must also reset the singleton. Addresses are not
// compared, since new memory may reuse the old one.
TEST(LuaEngineSingleton, OneEngineUntilItIsDestroyed) {
  PelLuaEngine* first = PelLuaEngine::defaultEngine();
  EXPECT_EQ(PelLuaEngine::defaultEngine(), first);
  ASSERT_NE(first->getLuaStack(), nullptr);
  eng::ScriptEngineManager::shared()->setScriptEngine(first);
  eng::ScriptEngineManager::shared()->removeScriptEngine();  // deletes it
  PelLuaEngine* second = PelLuaEngine::defaultEngine();
  EXPECT_NE(second->getLuaStack(), nullptr);
  // This engine was never handed to the manager, so the test has to delete it.
  delete second;
  eng::ReleasePool::current().drain();
}

}  // namespace
