/*
 * Turns engine callbacks into lines of text appended to one list, so a test can compare a whole
 * sequence of calls at once. install() has to come first, since it makes the recorder the engine
 * that receives them. The callbacks answer with 0 or an empty variant, whatever they are given.
 */
#include "ScriptRecorder.h"
#include <cstdio>
#include "engine/Node.h"
#include "engine/Scheduler.h"

namespace enginetest {

ScriptRecorder* ScriptRecorder::install() {
  auto* r = new ScriptRecorder;
  eng::ScriptEngineManager::shared()->setScriptEngine(r);
  return r;
}

int ScriptRecorder::executeNodeEvent(eng::Node* node, int kind) {
  // The handler is read from the node during the call, so the line shows what the node holds at
  // that moment.
  calls.push_back("node " + std::to_string(kind) + " handler " + std::to_string(node->getScriptHandler()));
  return 0;
}

int ScriptRecorder::executeMenuItemEvent(eng::MenuItem*) {
  calls.push_back("menu item");
  return 0;
}

int ScriptRecorder::executeNotificationEvent(eng::NotificationCenter*, const char* name) {
  calls.push_back(std::string("notification ") + name);
  return 0;
}

int ScriptRecorder::executeCallFuncActionEvent(eng::Action*, eng::Object* target) {
  calls.push_back(target ? "call func with target" : "call func without target");
  return 0;
}

int ScriptRecorder::executeSchedule(eng::Timer* timer, float delta, eng::Node*) {
  char line[64];
  // Two decimals keep the text stable against small rounding in the delta: 0.5 reads "0.50".
  std::snprintf(line, sizeof line, "schedule %d %.2f", timer->getScriptHandler(), delta);
  calls.push_back(line);
  return 0;
}

int ScriptRecorder::executeLayerTouchesEvent(eng::Layer*, int kind, eng::TouchSet*) {
  calls.push_back("touches " + std::to_string(kind));
  return 0;
}

int ScriptRecorder::executeLayerTouchEvent(eng::Layer*, int kind, eng::Touch*) {
  calls.push_back("touch " + std::to_string(kind));
  return 0;
}

ScriptVariant ScriptRecorder::executeFunction(int handler, ScriptVariant args) {
  std::string line = "function " + std::to_string(handler);
  // Arrays are tested first, because a non-null array would also pass the second test and be
  // recorded as a plain value.
  if (args.getType() == ScriptVariantType::Array) line += " array";
  else if (!args.isNull()) line += " value";
  calls.push_back(line);
  return ScriptVariant();
}

}  // namespace enginetest
