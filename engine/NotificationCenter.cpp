/*
 * Keeps a list of observers and calls those whose name, and sender if they gave one, match a post.
 * Removal marks the shared record as well as erasing it, because a post in progress walks its own
 * copy of the list and checks that mark. The script handler runs after the native observers.
 */
#include "engine/NotificationCenter.h"
#include <algorithm>
#include "engine/ScriptEngineInterface.h"

namespace eng {

NotificationCenter* NotificationCenter::shared() {
  static NotificationCenter* center = new NotificationCenter;  // lives as long as the process
  return center;
}

void NotificationCenter::addObserver(Object* target, CallObjectMethod method, const char* name, Object* sender) {
  if (!target || !method || !name) return;
  // The method and sender are not compared: a second add for the same target and name is dropped
  // even with another sender, and the first registration stands.
  for (const auto& o : m_observers)
    if (!o->removed && o->target == target && o->name == name) return;
  m_observers.push_back(std::make_shared<Observer>(Observer{target, method, name, sender}));
}

void NotificationCenter::removeObserver(Object* target, const char* name) {
  if (!name) return;
  for (auto it = m_observers.begin(); it != m_observers.end(); ++it) {
    if ((*it)->target == target && (*it)->name == name && !(*it)->removed) {
      (*it)->removed = true;
      m_observers.erase(it);
      return;
    }
  }
}

int NotificationCenter::removeAllObservers(Object* target) {
  int n = 0;
  for (auto& o : m_observers)
    if (o->target == target && !o->removed) {
      o->removed = true;
      ++n;
    }
  m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(),
                                   [](const std::shared_ptr<Observer>& o) { return o->removed; }),
                    m_observers.end());
  return n;
}

void NotificationCenter::postNotification(const char* name, Object* object) {
  if (!name) return;
  // The copy shares the records, so callbacks may add or remove observers without upsetting this
  // loop.
  std::vector<std::shared_ptr<Observer>> snapshot(m_observers);
  for (const auto& o : snapshot) {
    if (o->removed || o->name != name) continue;
    if (o->sender && o->sender != object) continue;
    Retained keep(o->target);
    (o->target->*o->method)(object);
  }
  if (m_scriptHandler.get() != 0)
    if (ScriptEngineInterface* e = ScriptEngineManager::shared()->getScriptEngine())
      e->executeNotificationEvent(this, name);
}

}  // namespace eng
