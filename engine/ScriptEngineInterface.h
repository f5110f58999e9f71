// The engine's script-engine interface and its manager. The engine calls the installed
// script engine for every script callback (node, menu, notification, action, timer and touch
// events); the Lua host implements the interface. The virtual operations are declared in the
// order script engines rely on; do not reorder them or insert new ones before the last.
// An engine that overrides executeFunction should add `using ScriptEngineInterface::executeFunction;`
// so that the conveniences below stay visible through it.
#pragma once

// The script value type belongs to the script engine; the engine only names it.
class ScriptVariant;

namespace eng {

class Object;
class Node;
class MenuItem;
class NotificationCenter;
class Action;
class Timer;
class Layer;
class Touch;
class TouchSet;

enum ScriptType { kScriptTypeNone = 0, kScriptTypeLua = 1 };

// Kinds handed to executeNodeEvent.
enum NodeScriptEvent {
  kNodeOnEnter = 0,
  kNodeOnExit = 1,
  kNodeOnEnterTransitionDidFinish = 2,
  kNodeOnExitTransitionDidStart = 3,
};

// Kinds handed to the layer touch events.
enum TouchEventKind { kTouchBegan = 0, kTouchMoved = 1, kTouchEnded = 2, kTouchCancelled = 3 };

// Event ids a menu item fires through its node's script-event table.
enum MenuItemScriptEvent {
  MenuItemScriptEvent_Activate = 0,
  MenuItemScriptEvent_Selected = 1,
  MenuItemScriptEvent_Unselected = 2,
};

class ScriptEngineInterface {
public:
  virtual ~ScriptEngineInterface() {}
  virtual int getScriptType() { return kScriptTypeNone; }
  // Drops the script side's mapping of an engine object that is being destroyed.
  virtual void removeScriptObject(Object* object) = 0;
  // Gives a handler id back; the ids are the script engine's own.
  virtual void removeScriptHandler(int handler) { (void)handler; }
  virtual int executeString(const char* code) = 0;
  virtual int executeScriptFile(const char* path) = 0;
  virtual int executeGlobalFunction(const char* name) = 0;
  virtual int executeNodeEvent(Node* node, int kind) = 0;
  virtual int executeMenuItemEvent(MenuItem* item) = 0;
  virtual int executeNotificationEvent(NotificationCenter* center, const char* name) = 0;
  // target may be null.
  virtual int executeCallFuncActionEvent(Action* action, Object* target) = 0;
  virtual int executeSchedule(Timer* timer, float delta, Node* node) = 0;
  virtual int executeLayerTouchesEvent(Layer* layer, int kind, TouchSet* touches) = 0;
  virtual int executeLayerTouchEvent(Layer* layer, int kind, Touch* touch) = 0;
  // Calls the script function of a handler id with the variant's values as arguments.
  virtual ScriptVariant executeFunction(int handler, const ScriptVariant& args) = 0;
  // The same without arguments, the results dropped: the engine's own events.
  virtual void executeHandler(int handler) = 0;

  // Without arguments, and with values packed as ScriptVariant::create packs them (one value as
  // itself, more as an array): defined with the variant, which every caller needs for the result.
  ScriptVariant executeFunction(int handler);
  template <class... T>
  ScriptVariant executeFunction(int handler, T... values);
};

// Holds the current script engine (owned: replacing or removing it deletes it).
class ScriptEngineManager {
public:
  static ScriptEngineManager* shared();
  ScriptEngineInterface* getScriptEngine() const { return m_engine; }
  void setScriptEngine(ScriptEngineInterface* engine);
  void removeScriptEngine();
  // The script type of the current engine; kScriptTypeNone without one.
  static int currentScriptType();
  // Gives a handler id back to the current engine; nothing without an engine or for id 0.
  static void releaseHandler(int handler);

private:
  ScriptEngineManager() {}
  ~ScriptEngineManager();
  ScriptEngineInterface* m_engine = nullptr;
};

// A handler id held by an engine object: replacing it or letting it go (also by
// destruction) gives the old id back to the current script engine.
class ScriptHandlerRef {
public:
  ScriptHandlerRef() {}
  ~ScriptHandlerRef() { reset(); }
  ScriptHandlerRef(const ScriptHandlerRef&) = delete;
  ScriptHandlerRef& operator=(const ScriptHandlerRef&) = delete;
  void set(int handler) {
    reset();
    m_handler = handler;
  }
  void reset() {
    int old = m_handler;
    m_handler = 0;
    ScriptEngineManager::releaseHandler(old);
  }
  int get() const { return m_handler; }

private:
  int m_handler = 0;
};

}  // namespace eng
