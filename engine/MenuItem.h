// A tappable entry of a menu: enabled, selected while a finger is on it, and activated when
// the finger comes up on it. Activation runs the native callback (target and member
// function), then the script handler of the node's event 0 (MenuItemScriptEvent_Activate),
// then the script engine's menu-item event when the item was made with a script engine in
// place; selection and unselection call the handlers of events 1 and 2. The item is kept
// alive while its callbacks run.
#pragma once
#include "engine/Callbacks.h"
#include "engine/Node.h"

namespace eng {

class MenuItem : public Node {
public:
  static MenuItem* create();
  static MenuItem* create(Object* target, MenuMethod method);
  MenuItem();
  bool init() override { return true; }
  bool init(Object* target, MenuMethod method);

  virtual void activate();
  virtual void selected();
  virtual void unselected();
  bool isSelected() const { return m_selected; }
  // The item's box in its parent's space (position, anchor and content size).
  Rect rect() const;

  // The target is not kept; it must outlive the item or clear itself.
  void setTarget(Object* target, MenuMethod method);
  void registerScriptTapHandler(int handler) { m_scriptTapHandler.set(handler); }
  void unregisterScriptTapHandler() { m_scriptTapHandler.reset(); }
  int getScriptTapHandler() const { return m_scriptTapHandler.get(); }

protected:
  void fireScriptEvent(int event);

  bool m_selected = false;
  Object* m_target = nullptr;
  MenuMethod m_method = nullptr;
  ScriptHandlerRef m_scriptTapHandler;
};

}  // namespace eng
