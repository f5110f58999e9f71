/*
 * Runs a menu item's callbacks and reports its selection state to scripts. activate() calls the
 * C++ target first, then the script handler for the activate event, then the script engine's menu
 * item event; selected() and unselected() set their flag before running the script handler.
 */
#include "engine/MenuItem.h"
#include "engine/Factory.h"
#include "engine/ScriptEngineInterface.h"

namespace eng {

MenuItem* MenuItem::create() { return createWith<MenuItem>(); }
MenuItem* MenuItem::create(Object* target, MenuMethod method) { return createWith<MenuItem>(target, method); }

MenuItem::MenuItem() { setAnchorPoint(Point(0.5f, 0.5f)); }

bool MenuItem::init(Object* target, MenuMethod method) {
  setTarget(target, method);
  return true;
}

void MenuItem::setTarget(Object* target, MenuMethod method) {
  m_target = target;
  m_method = method;
}

Rect MenuItem::rect() const {
  // Position 100, width 40 and anchor 0.5 give a left edge of 80; scale and rotation are not
  // counted.
  return Rect(m_position.x - m_contentSize.width * m_anchorPoint.x,
              m_position.y - m_contentSize.height * m_anchorPoint.y, m_contentSize.width, m_contentSize.height);
}

void MenuItem::fireScriptEvent(int event) {
  int handler = getScriptEvent(event);
  if (handler == 0) return;
  if (ScriptEngineInterface* e = ScriptEngineManager::shared()->getScriptEngine()) e->executeHandler(handler);
}

void MenuItem::activate() {
  if (!m_enabled) return;
  // Callbacks may drop the last outside reference to the item, and members are still read after
  // them.
  Retained self(this);
  if (m_target && m_method) {
    Retained keep(m_target);
    (m_target->*m_method)(this);
  }
  fireScriptEvent(MenuItemScriptEvent_Activate);
  if (m_scriptType != kScriptTypeNone)
    if (ScriptEngineInterface* e = ScriptEngineManager::shared()->getScriptEngine()) e->executeMenuItemEvent(this);
}

void MenuItem::selected() {
  m_selected = true;
  Retained self(this);
  fireScriptEvent(MenuItemScriptEvent_Selected);
}

void MenuItem::unselected() {
  m_selected = false;
  Retained self(this);
  fireScriptEvent(MenuItemScriptEvent_Unselected);
}

}  // namespace eng
