// A tween of a named float property: each step hands the linearly interpolated value to the
// target's updateTweenAction, so a node can animate any setter of its own (a zoom, a
// progress) without an action class per property. Targets that are not tween delegates
// only pass the time.
#pragma once
#include <string>
#include "engine/ActionInterval.h"

namespace eng {

class ActionTweenDelegate {
public:
  virtual ~ActionTweenDelegate() {}
  virtual void updateTweenAction(float value, const std::string& key) = 0;
};

class ActionTween : public ActionInterval {
public:
  static ActionTween* create(float duration, const std::string& key, float from, float to);
  bool init(float duration, const std::string& key, float from, float to);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  ActionTween* copyAction() const override { return create(m_duration, m_key, m_from, m_to); }
  FiniteTimeAction* reverse() const override { return create(m_duration, m_key, m_to, m_from); }
  const std::string& getKey() const { return m_key; }

private:
  std::string m_key;
  float m_from = 0, m_to = 0;
  ActionTweenDelegate* m_delegate = nullptr;
};

}  // namespace eng
