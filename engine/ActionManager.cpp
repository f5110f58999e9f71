/*
 * Keeps a record per target with a slot per action, and steps them in the order they were added.
 * Removal has two phases: removeSlot stops the action and marks its slot dead, then purge drops
 * dead slots, empty records and the references held. During a tick purge does nothing, so update
 * can keep using its records and slots whatever callbacks do, and it purges at the end. m_records
 * owns the records, while m_order holds plain pointers to them and must be kept in step.
 */
#include "engine/ActionManager.h"
#include <algorithm>
#include "engine/Action.h"
#include "engine/Node.h"

namespace eng {

// Slots are allocated singly so that pointers to them survive growth of the vector during a tick.
struct ActionManager::Slot {
  Action* action;
  bool dead = false;
  bool fresh;
};

struct ActionManager::Record {
  // Not retained here; update holds the target only while stepping it.
  Node* target;
  bool paused;
  std::vector<std::unique_ptr<Slot>> slots;
  bool hasLive() const {
    for (const auto& s : slots)
      if (!s->dead) return true;
    return false;
  }
};

ActionManager::ActionManager() {}

ActionManager::~ActionManager() {
  removeAllActions();
  // A purge is skipped while ticking, so the flag is cleared to make this last one run.
  m_ticking = false;
  purge();
}

ActionManager::Record* ActionManager::record(Object* target) const {
  auto it = m_records.find(target);
  return it == m_records.end() ? nullptr : it->second.get();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (!action || !target) return;
  auto& rec = m_records[target];
  if (!rec) {
    rec.reset(new Record{target, paused, {}});
    m_order.push_back(rec.get());
  } else if (!rec->hasLive()) {
    // A record left with only dead slots counts as new and takes the given pause state. With live
    // actions the argument is ignored.
    rec->paused = paused;
  }
  action->retain();
  rec->slots.push_back(std::unique_ptr<Slot>(new Slot{action, false, m_ticking}));
  action->startWithTarget(target);
}

void ActionManager::removeSlot(Slot& slot) {
  if (slot.dead) return;
  // Marked before stopping, so a removal made from inside stop finds the slot dead and does not
  // stop it again.
  slot.dead = true;
  slot.action->stop();
}

void ActionManager::removeAllActions() {
  for (Record* rec : m_order)
    for (auto& s : rec->slots) removeSlot(*s);
  purge();
}

void ActionManager::removeAllActionsFromTarget(Object* target) {
  if (Record* rec = record(target)) {
    for (auto& s : rec->slots) removeSlot(*s);
    purge();
  }
}

void ActionManager::removeAction(Action* action) {
  if (!action) return;
  if (Record* rec = record(action->getOriginalTarget())) {
    for (auto& s : rec->slots)
      if (s->action == action && !s->dead) {
        removeSlot(*s);
        break;
      }
    purge();
  }
}

// Removes only the first live match in order of adding; others with the same tag keep running.
void ActionManager::removeActionByTag(int tag, Object* target) {
  if (Record* rec = record(target)) {
    for (auto& s : rec->slots)
      if (!s->dead && s->action->getTag() == tag) {
        removeSlot(*s);
        break;
      }
    purge();
  }
}

Action* ActionManager::getActionByTag(int tag, Object* target) const {
  if (Record* rec = record(target))
    for (const auto& s : rec->slots)
      if (!s->dead && s->action->getTag() == tag) return s->action;
  return nullptr;
}

unsigned ActionManager::numberOfRunningActionsInTarget(Object* target) const {
  unsigned n = 0;
  if (Record* rec = record(target))
    for (const auto& s : rec->slots)
      if (!s->dead) ++n;
  return n;
}

// Has no effect on a target without a record, and the request is not remembered.
void ActionManager::pauseTarget(Object* target) {
  if (Record* rec = record(target)) rec->paused = true;
}

void ActionManager::resumeTarget(Object* target) {
  if (Record* rec = record(target)) rec->paused = false;
}

void ActionManager::update(float dt) {
  m_ticking = true;
  // Loops by index because callbacks may append records and slots, which would invalidate
  // iterators.
  for (size_t i = 0; i < m_order.size(); ++i) {
    Record* rec = m_order[i];
    if (rec->paused || !rec->hasLive()) continue;
    Node* target = rec->target;
    target->retain();
    for (size_t k = 0; k < rec->slots.size(); ++k) {
      Slot* s = rec->slots[k].get();
      if (s->dead || s->fresh) continue;
      Action* action = s->action;
      // A callback may give up other references to the action, which is still needed for isDone
      // below.
      action->retain();
      action->step(dt);
      if (!s->dead && action->isDone()) removeSlot(*s);
      action->release();
      // A callback that pauses the target also holds back its remaining actions in this tick.
      if (rec->paused) break;
    }
    target->release();
  }
  m_ticking = false;
  for (Record* rec : m_order)
    for (auto& s : rec->slots) s->fresh = false;
  purge();
}

void ActionManager::purge() {
  if (m_ticking) return;
  // Releasing an action can destroy nodes that call back into this manager: release only
  // once the tables are consistent again.
  std::vector<Action*> released;
  for (Record* rec : m_order) {
    auto& slots = rec->slots;
    for (auto& s : slots)
      if (s->dead) released.push_back(s->action);
    slots.erase(std::remove_if(slots.begin(), slots.end(), [](const std::unique_ptr<Slot>& s) { return s->dead; }),
                slots.end());
  }
  // Must precede the erasing below, which destroys the records these pointers refer to.
  m_order.erase(std::remove_if(m_order.begin(), m_order.end(), [](Record* r) { return r->slots.empty(); }),
                m_order.end());
  for (auto it = m_records.begin(); it != m_records.end();) {
    if (it->second->slots.empty())
      it = m_records.erase(it);
    else
      ++it;
  }
  for (Action* a : released) a->release();
}

}  // namespace eng
