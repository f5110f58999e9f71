/*
 * Drives CPelLuaStack directly over a real Lua state: module loading, running strings, files and
 * resources, calls by handler id, and the handling of script errors. Each test gets a fresh stack
 * and an in-memory resource store, which stands in for the bundle that require and
 * executeScriptWithResource read. Tests push arguments, call, and then compare both the result and
 * the height of the Lua stack, since some calls leave values there until clean(). Reported
 * failures are looked up in the recorded log lines and message boxes, which are emptied before
 * each test.
 */
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include <lua.hpp>
#include "fixtures/LuaTestUtil.h"
#include "fixtures/MemoryResources.h"
#include "PelSpriptModule/PelLuaStack.h"
#include "androidhost/AndroidLog.h"
#include "engine/MessageBox.h"
#include "engine/ReleasePool.h"
#include "engine/script/LuaRefs.h"

namespace {

// Written by the C function in the assert test, which cannot capture a local. It starts at -1,
// which is no possible depth, so a function that never ran would be noticed.
int depthSeen = -1;

bool logged(const std::string& text) {
  for (const auto& line : androidhost::recentLogLines()) {
    if (line.text.find(text) != std::string::npos) return true;
  }
  return false;
}

// Looks for text such as "function:luaLoader line:203" in the assert boxes. The line number is
// part of the match, so the numbers in the tests have to follow those that the asserts report.
bool assertedAt(const char* function, int line) {
  const std::string where = std::string("function:") + function + " line:" + std::to_string(line);
  for (const auto& box : eng::shownMessageBoxes()) {
    if (box.title == "Assert error" && box.text.find(where) != std::string::npos) return true;
  }
  return false;
}

class LuaStack : public ::testing::Test {
protected:
  void SetUp() override {
    eng::clearMessageBoxes();
    androidhost::clearLogLines();
    resources = zortest::MemoryResources::install();
    // Scripts read from the store are compiled under this name. Lua takes a leading @ as the mark
    // of a file name.
    resources->streamPath = "@bundle";
    stack = CPelLuaStack::create();
    // create() leaves its reference to the release pool. Retaining before the drain keeps the
    // stack alive with exactly one reference, the one that TearDown releases; draining first would
    // destroy it.
    stack->retain();
    eng::ReleasePool::current().drain();
    L = stack->getLuaState();
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp, so the resource store is still installed while the
    // stack goes away.
    stack->release();
    zortest::MemoryResources::uninstall();
  }

  zortest::MemoryResources* resources = nullptr;
  CPelLuaStack* stack = nullptr;
  // Borrowed from the stack; not to be used after the stack's release.
  lua_State* L = nullptr;
};

TEST_F(LuaStack, SetUpOpensLibrariesBindingsBitAndASilentPrint) {
  EXPECT_EQ(luatest::eval(L, "type(string.format)"), "function");
  EXPECT_EQ(luatest::eval(L, "LogicVariant.Int"), "3");
  // bit.cast reads the number as signed 32-bit, so all ones become -1. The band below leaves
  // 0x0f00, which is 3840.
  EXPECT_EQ(luatest::eval(L, "bit.cast(0xffffffff)"), "-1");
  EXPECT_EQ(luatest::eval(L, "bit.cast == bit.tobit"), "true");
  EXPECT_EQ(luatest::eval(L, "bit.band(0xff00, 0x0ff0)"), "3840");

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The replaced print accepts any types, nil included, and returns no values, so select counts 0.
  // Both output streams are captured to show that it writes to neither.
  EXPECT_EQ(luatest::eval(L, "select('#', print('a', 1, nil, {}, print))"), "0");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStack, ResourceLoaderRunsSecondAmongTheLoaders) {
  // The number of standard loaders is read from an untouched state, so the test does not fix it as
  // a constant.
  lua_State* plain = luaL_newstate();
  luaL_openlibs(plain);
  const std::string standardCount = luatest::eval(plain, "#package.loaders");
  lua_close(plain);

  EXPECT_EQ(luatest::eval(L, "#package.loaders"), std::to_string(std::stoi(standardCount) + 1));
  EXPECT_EQ(luatest::eval(L, "debug.getinfo(package.loaders[2]).what"), "C");

  // A second loader goes to index 2 as well, pushing ours to 3.
  stack->addLuaLoader([](lua_State* s) -> int {
    // A loader that returns a string tells require that it found nothing, and require adds the
    // text to its final error. Finding it there proves that this loader was asked.
    lua_pushstring(s, "\n\tfrom the extra loader");
    return 1;
  });
  // A null loader is ignored, so the count is two above the standard number and not three.
  stack->addLuaLoader(nullptr);
  EXPECT_EQ(luatest::eval(L, "#package.loaders"), std::to_string(std::stoi(standardCount) + 2));
  const std::string err = luatest::eval(L, "select(2, pcall(require, 'nowhere'))");
  EXPECT_NE(err.find("from the extra loader"), std::string::npos) << err;
}

// Lua's own file searcher would turn the dot into a directory separator. The bundle loader only
// appends ".lua", so the file has to be stored as "ui.main.lua".
TEST_F(LuaStack, RequireAsksTheBundleForTheNameAsGiven) {
  resources->files["ui.main.lua"] = "return { answer = 42 }";
  EXPECT_EQ(luatest::eval(L, "require('ui.main').answer"), "42");
  ASSERT_FALSE(resources->asked.empty());
  EXPECT_EQ(resources->asked.front(), "ui.main.lua");
}

TEST_F(LuaStack, RequireOfAMissingModuleEndsInTheStandardError) {
  const std::string err = luatest::eval(L, "select(2, pcall(require, 'absent'))");
  EXPECT_NE(err.find("module 'absent' not found"), std::string::npos) << err;
  EXPECT_NE(err.find("absent.lua"), std::string::npos) << err;  // the file searchers ran too
  EXPECT_TRUE(logged("can not get file data of absent.lua"));
}

TEST_F(LuaStack, RequireOfABrokenModuleRaisesTheLoaderText) {
  resources->files["bad.lua"] = "local x = = 1";
  resources->streamPath = "";  // bundle streams carry no path
  const std::string err = luatest::eval(L, "select(2, pcall(require, 'bad'))");
  const std::string head = "error loading module bad from file bad.lua :\n\t";
  ASSERT_EQ(err.compare(0, head.size(), head), 0) << err;
  EXPECT_NE(err.find("[string \"\"]:1:"), std::string::npos) << err;
  EXPECT_TRUE(assertedAt("luaLoader", 203));
  EXPECT_EQ(lua_gettop(L), 0);
}

// Three results are told apart: 0 for success, -1 for a resource that does not exist and 1 for a
// script that raises an error.
TEST_F(LuaStack, ExecuteScriptWithResourceResults) {
  resources->files["ok.lua"] = "ran = (ran or 0) + 1 source = debug.getinfo(1, 'S').source";
  resources->files["fails.lua"] = "error('boom')";
  EXPECT_EQ(stack->executeScriptWithResource("ok.lua"), 0);
  EXPECT_EQ(luatest::eval(L, "ran"), "1");
  EXPECT_EQ(luatest::eval(L, "source"), "@bundle");  // compiled under the stream's path
  EXPECT_EQ(stack->executeScriptWithResource("missing.lua"), -1);
  // Has to be checked before fails.lua runs, because boxes stay recorded and the same assert is
  // expected from that script.
  EXPECT_FALSE(assertedAt("executeScriptWithResource", 300));
  EXPECT_EQ(stack->executeScriptWithResource("fails.lua"), 1);
  EXPECT_TRUE(assertedAt("executeScriptWithResource", 300));
  EXPECT_EQ(lua_gettop(L), 0);
  // The call depth must return to zero after a failed script too, or later code would believe that
  // a call is still running.
  EXPECT_EQ(stack->callDepth(), 0);
}

// On success the results stay on the Lua stack for the caller, who must call clean(). On failure,
// whether in compiling or running, the result is 1 and the message has already been popped.
TEST_F(LuaStack, ExecuteStringLeavesResultsUntilClean) {
  EXPECT_EQ(stack->executeString("return 1, 2, 3"), 0);
  EXPECT_EQ(lua_gettop(L), 3);
  stack->clean();
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_EQ(stack->executeString("this is not lua"), 1);
  EXPECT_EQ(stack->executeString("error('at run time')"), 1);
  EXPECT_EQ(lua_gettop(L), 0);
}

// Only real numbers count, and fractions are cut toward zero, so -7.9 gives -7. The string '12'
// gives 0 although Lua could convert it, and true gives 0 here, unlike in calls by handler. 2^32 +
// 5 is reduced modulo 2^32 to 5.
TEST_F(LuaStack, ExecuteGlobalFunctionGivesAnIntegerResult) {
  const struct {
    const char* body;
    int expected;
  } cases[] = {
      {"return 7.9", 7},       {"return -7.9", -7},   {"return true", 0},
      {"return '12'", 0},      {"return nil", 0},     {"error('x')", 0},
      {"return 2^32 + 5", 5},  // wraps, not the undefined cast
  };
  for (const auto& c : cases) {
    ASSERT_EQ(luatest::run(L, std::string("function probe() ") + c.body + " end"), "");
    EXPECT_EQ(stack->executeGlobalFunction("probe"), c.expected) << c.body;
    EXPECT_EQ(lua_gettop(L), 0) << c.body;
  }
  // A missing global and one that is not a function are both answered with 0 and leave nothing
  // behind.
  EXPECT_EQ(stack->executeGlobalFunction("noSuchGlobal"), 0);
  luatest::run(L, "notAFunction = 5");
  EXPECT_EQ(stack->executeGlobalFunction("notAFunction"), 0);
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStack, CallsByHandlerReturnNumbersAndBooleansOnly) {
  const struct {
    const char* function;
    int expected;
  } cases[] = {
      {"function(a, b) return a + b end", 5},
      {"function() return true end", 1},
      {"function() return false end", 0},
      {"function() return 'text' end", 0},
      {"function() end", 0},
  };
  for (const auto& c : cases) {
    const int id = luatest::handler(L, c.function);
    ASSERT_GT(id, 0);
    // The two pushes must match the argument count given to the call. Functions that take no
    // parameters simply ignore them.
    stack->pushInt(2);
    stack->pushInt(3);
    EXPECT_EQ(stack->executeFunctionByHandler(id, 2), c.expected) << c.function;
    // Clears whatever a case left, so it cannot shift the arguments of the next one.
    stack->clean();
  }
}

TEST_F(LuaStack, UnknownHandlerPopsTheArgumentsAndCallsNothing) {
  stack->pushInt(1);
  stack->pushString("two");
  // The caller has already pushed two arguments, so even a refused call must pop them; otherwise
  // they would stay beneath the next call.
  EXPECT_EQ(stack->executeFunctionByHandler(987654, 2), 0);
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_FALSE(stack->pushFunctionByHandler(0));
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStack, TraceBackHandlerSeesErrorsOfCallsByHandler) {
  const int failing = luatest::handler(L, "function() error('broken handler') end");
  // Without a handler the message is popped at once.
  EXPECT_EQ(stack->executeFunctionByHandler(failing, 0), 0);
  EXPECT_EQ(lua_gettop(L), 0);

  // From here on a global of this name exists, and failing calls are routed through it with the
  // error message.
  luatest::run(L, "function __G__TRACKBACK__(msg) seen = msg return msg end");
  EXPECT_EQ(stack->executeFunctionByHandler(failing, 0), 0);
  EXPECT_NE(luatest::eval(L, "seen").find("broken handler"), std::string::npos);
  EXPECT_EQ(lua_gettop(L), 2);  // the handler and the message wait for clean()
  stack->clean();
  EXPECT_EQ(stack->callDepth(), 0);
}

TEST_F(LuaStack, ExecuteAssertRaisesOnlyInsideACall) {
  // Outside a call there is no protected frame to catch a Lua error, so it only returns false.
  EXPECT_FALSE(stack->executeAssert(true, "idle"));
  // The stack pointer travels as an upvalue, because a C function has no captures.
  // lua_pushcclosure pops it.
  lua_pushlightuserdata(L, stack);
  lua_pushcclosure(L, [](lua_State* s) -> int {
    auto* self = static_cast<CPelLuaStack*>(lua_touserdata(s, lua_upvalueindex(1)));
    depthSeen = self->callDepth();
    // Inside a call this raises a Lua error whatever the condition is, as both pcalls below show.
    // A nil message reaches it as a null pointer and is reported as "unknown".
    self->executeAssert(lua_toboolean(s, 1) != 0, lua_tostring(s, 2));
    return 0;
  }, 1);
  lua_setglobal(L, "hostAssert");
  const int id = luatest::handler(L, R"(function()
      local ok, first = pcall(hostAssert, true, 'kept')
      local _, second = pcall(hostAssert, false, nil)
      result = first .. '|' .. second
    end)");
  stack->executeFunctionByHandler(id, 0);
  stack->clean();
  // One running call by handler means a depth of 1.
  EXPECT_EQ(depthSeen, 1);
  EXPECT_EQ(luatest::eval(L, "result"),
            "ASSERT FAILED ON LUA EXECUTE: kept|ASSERT FAILED ON LUA EXECUTE: unknown");
}

TEST_F(LuaStack, SearchPathIsAppended) {
  const std::string before = luatest::eval(L, "package.path");
  stack->addSearchPath("/data/scripts");
  // The new template goes to the end, so earlier entries of package.path keep their precedence.
  EXPECT_EQ(luatest::eval(L, "package.path"), before + ";/data/scripts/?.lua");
}

TEST_F(LuaStack, ExecuteScriptFileReadsThePlatformFileSystem) {
  const std::string path = std::string(ZOR_BINARY_ROOT) + "/stack_test_script.lua";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_TRUE(f);
  std::fputs("fromFile = 'yes'", f);
  std::fclose(f);
  EXPECT_EQ(stack->executeScriptFile(path.c_str()), 0);
  EXPECT_EQ(luatest::eval(L, "fromFile"), "yes");
  // loadFile only compiles: the function stays on top of the stack for the caller to run or drop.
  EXPECT_EQ(stack->loadFile(path.c_str()), 0);
  EXPECT_EQ(lua_type(L, -1), LUA_TFUNCTION);
  stack->clean();
  EXPECT_NE(stack->loadFile("/no/such/file.lua"), 0);
  // A missing file gives 1 here, not the -1 of a missing resource.
  EXPECT_EQ(stack->executeScriptFile("/no/such/file.lua"), 1);
  EXPECT_EQ(lua_gettop(L), 0);
  std::remove(path.c_str());
}

}  // namespace
