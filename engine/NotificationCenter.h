// Named notifications between objects that do not know each other. Native observers give a
// target and a member function, optionally limited to one sender; the centre does not keep
// them alive (a target removes itself before it goes) but retains each while it is called.
// A script handler of the centre hears every notification by name.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "engine/Callbacks.h"
#include "engine/Object.h"
#include "engine/ScriptEngineInterface.h"

namespace eng {

class NotificationCenter : public Object {
public:
  static NotificationCenter* shared();
  NotificationCenter() {}

  // sender null: every sender. Adding the same target and name twice keeps one.
  void addObserver(Object* target, CallObjectMethod method, const char* name, Object* sender);
  void removeObserver(Object* target, const char* name);
  // Returns how many were removed.
  int removeAllObservers(Object* target);
  // Observers added during a post hear the next one; removed ones are not called again.
  void postNotification(const char* name, Object* object = nullptr);

  void registerScriptHandler(int handler) { m_scriptHandler.set(handler); }
  void unregisterScriptHandler() { m_scriptHandler.reset(); }
  int getScriptHandler() const { return m_scriptHandler.get(); }

private:
  struct Observer {
    Object* target;
    CallObjectMethod method;
    std::string name;
    Object* sender;
    bool removed = false;
  };
  std::vector<std::shared_ptr<Observer>> m_observers;
  ScriptHandlerRef m_scriptHandler;
};

}  // namespace eng
