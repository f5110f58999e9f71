// Runs the actions of every target, once per frame, ticked by the scheduler at system
// priority. Actions are kept (one reference each) while they run; a target is retained only
// while its actions step. Actions added during a tick start stepping with the next one;
// actions removed during a tick are stopped at once and never stepped again.
#pragma once
#include <memory>
#include <unordered_map>
#include <vector>
#include "engine/Object.h"

namespace eng {

class Action;
class Node;

class ActionManager : public Object {
public:
  ActionManager();
  ~ActionManager() override;

  void addAction(Action* action, Node* target, bool paused);
  void removeAllActions();
  void removeAllActionsFromTarget(Object* target);
  void removeAction(Action* action);
  void removeActionByTag(int tag, Object* target);
  Action* getActionByTag(int tag, Object* target) const;
  unsigned numberOfRunningActionsInTarget(Object* target) const;
  void pauseTarget(Object* target);
  void resumeTarget(Object* target);

  void update(float dt) override;

private:
  struct Slot;
  struct Record;
  Record* record(Object* target) const;
  void removeSlot(Slot& slot);
  void purge();

  bool m_ticking = false;
  std::unordered_map<Object*, std::unique_ptr<Record>> m_records;
  std::vector<Record*> m_order;
};

}  // namespace eng
