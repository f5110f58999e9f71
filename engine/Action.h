// Actions change a node over time. An action is started on a target by the action manager,
// stepped every frame with the elapsed time and stopped when done. Interval actions map the
// time since their start, as a fraction of their duration, onto update(t) with t in [0, 1];
// instant actions do their work on their first step.
#pragma once
#include "engine/Object.h"

namespace eng {

class Node;

class Action : public Object {
public:
  static constexpr int kInvalidTag = -1;
  Action() {}
  virtual bool isDone() const { return true; }
  virtual void startWithTarget(Node* target);
  // Called once when the action ends or is removed; the target is forgotten.
  virtual void stop();
  virtual void step(float dt) { (void)dt; }
  // t runs from 0 to 1 over the action's life.
  virtual void update(float t) override { (void)t; }
  // A fresh copy in its initial state (handed back autoreleased).
  virtual Action* copyAction() const = 0;
  Node* getTarget() const { return m_target; }
  Node* getOriginalTarget() const { return m_originalTarget; }
  void setTarget(Node* target) { m_target = target; }
  int getTag() const { return m_tag; }
  void setTag(int tag) { m_tag = tag; }

protected:
  Node* m_target = nullptr;          // not retained: the manager keeps the target alive
  Node* m_originalTarget = nullptr;  // while the action runs
  int m_tag = kInvalidTag;
};

class FiniteTimeAction : public Action {
public:
  float getDuration() const { return m_duration; }
  void setDuration(float d) { m_duration = d; }
  // The action undoing this one; null for actions that cannot be reversed.
  virtual FiniteTimeAction* reverse() const { return nullptr; }
  FiniteTimeAction* copyAction() const override = 0;

protected:
  float m_duration = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
  bool initWithDuration(float duration);
  bool isDone() const override { return m_elapsed >= m_duration; }
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  float getElapsed() const { return m_elapsed; }
  ActionInterval* copyAction() const override = 0;

protected:
  float m_elapsed = 0;
};

class ActionInstant : public FiniteTimeAction {
public:
  bool isDone() const override { return m_done; }
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  ActionInstant* copyAction() const override = 0;

protected:
  bool m_done = false;
};

}  // namespace eng
