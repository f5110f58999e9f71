/*
 * Checks what the engine tells an installed script engine about node events, timers and function
 * calls, and which handler ids it hands back. A typical test installs a recorder, provokes the
 * calls by changing the scene, stepping the director or calling the engine interface, then
 * compares the recorded text in order. Returned ids are kept in a separate list, so a handler
 * given back twice or not at all shows up there.
 */
#include <gtest/gtest.h>
#include "fixtures/EngineFixture.h"
#include "fixtures/RecordingScriptEngine.h"
#include "engine/Node.h"
#include "engine/Scene.h"

using zortest::RecordingScriptEngine;
using Calls = std::vector<std::string>;

namespace {

class ScriptEventsTest : public enginetest::EngineTest {};

TEST_F(ScriptEventsTest, NodeScriptHandlerHearsEnterAndExit) {
  RecordingScriptEngine* script = RecordingScriptEngine::install();
  eng::Scene* scene = eng::Scene::create();
  director()->runWithScene(scene);
  // Gets the scene running first. No step follows the changes below, so all four events have to
  // arrive from within addChild and removeChild.
  step();
  eng::Node* n = eng::Node::create();
  n->registerScriptHandler(5);
  scene->addChild(n);
  scene->removeChild(n);
  EXPECT_EQ(script->lines, (Calls{"node 0 handler 5", "node 2 handler 5", "node 3 handler 5", "node 1 handler 5"}));
}

TEST_F(ScriptEventsTest, ScriptEventTableGivesReplacedHandlersBack) {
  RecordingScriptEngine* script = RecordingScriptEngine::install();
  eng::Node* n = new eng::Node;
  n->registerScriptEvent(1, 10);
  n->registerScriptEvent(1, 11);  // replaces 10, which goes back to the engine
  n->registerScriptEvent(0, 12);
  n->registerScriptEvent(7, 13);
  EXPECT_EQ(script->removedHandlers, (std::vector<int>{10}));
  EXPECT_EQ(n->getScriptEvent(1), 11);
  // Zero is the answer for an event that has no handler.
  EXPECT_EQ(n->getScriptEvent(2), 0);
  n->unregisterScriptEvent(2);  // nothing stored: nothing given back
  n->unregisterScriptEvent(7);
  EXPECT_EQ(script->removedHandlers, (std::vector<int>{10, 13}));
  // Leaves only what the node's destruction gives back to be checked below.
  script->removedHandlers.clear();
  n->release();  // the rest once each, in event order
  // Event 0 held 12 and event 1 held 11, so the order is by event and not by registration. 10 and
  // 13 were returned earlier and must not come again.
  EXPECT_EQ(script->removedHandlers, (std::vector<int>{12, 11}));
}

TEST_F(ScriptEventsTest, TablesCopeWithoutAScriptEngine) {
  eng::Node* n = new eng::Node;
  n->registerScriptEvent(0, 3);
  n->registerScriptHandler(4);
  n->release();
  EXPECT_EQ(eng::ScriptEngineManager::currentScriptType(), eng::kScriptTypeNone);
}

TEST_F(ScriptEventsTest, NodesRememberTheScriptTypeAtTheirCreation) {
  // Has to be created before the install: the type is fixed at creation, and a later engine does
  // not change it.
  eng::Node* before = eng::Node::create();
  RecordingScriptEngine::install();
  eng::Node* after = eng::Node::create();
  EXPECT_EQ(before->getScriptType(), eng::kScriptTypeNone);
  EXPECT_EQ(after->getScriptType(), eng::kScriptTypeLua);
}

TEST_F(ScriptEventsTest, ScriptTimersTickAndGiveTheirHandlerBack) {
  RecordingScriptEngine* script = RecordingScriptEngine::install();
  eng::Scheduler* s = director()->getScheduler();
  unsigned id = s->scheduleScriptFunc(21, 0.5f, false);
  unsigned other = s->scheduleScriptFunc(22, 0, true);  // paused: never runs
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, other);
  step(4);
  // Handler 22 is absent although its interval of 0 would otherwise bring a call on every tick.
  EXPECT_EQ(script->lines, (Calls{"schedule 21 0.50", "schedule 21 0.50"}));
  s->unscheduleScriptEntry(id);
  step();
  EXPECT_EQ(script->lines.size(), 2u);
  EXPECT_EQ(script->removedHandlers, (std::vector<int>{21}));
  // Comes after the checks, so handing back 22 cannot disturb the expected list.
  s->unscheduleScriptEntry(other);
}

TEST_F(ScriptEventsTest, ExecuteFunctionPacksItsArguments) {
  RecordingScriptEngine* script = RecordingScriptEngine::install();
  eng::ScriptEngineInterface* engine = eng::ScriptEngineManager::shared()->getScriptEngine();
  engine->executeFunction(1);
  engine->executeFunction(2, 7);
  // Two arguments travel as one array, while a single one is passed as a plain value.
  engine->executeFunction(3, 1.5f, 2.5f);
  EXPECT_EQ(script->lines, (Calls{"function 1", "function 2 value", "function 3 array"}));
}

TEST_F(ScriptEventsTest, ReplacingTheEngineDeletesTheOldOne) {
  struct Counted : RecordingScriptEngine {
    bool* gone;
    ~Counted() override { *gone = true; }
  };
  bool gone = false;
  auto* first = new Counted;
  first->gone = &gone;
  eng::ScriptEngineManager::shared()->setScriptEngine(first);
  // Deleting here would leave the manager holding a destroyed engine, so setting the current one
  // again must change nothing.
  eng::ScriptEngineManager::shared()->setScriptEngine(first);  // the same: kept
  EXPECT_FALSE(gone);
  RecordingScriptEngine::install();
  EXPECT_TRUE(gone);
}

}  // namespace
