/*
 * Interpolates between two floats and hands each value with its key to the target, looked up as a
 * delegate once per start.
 */
#include "engine/ActionTween.h"
#include "engine/Factory.h"
#include "engine/Node.h"

namespace eng {

ActionTween* ActionTween::create(float duration, const std::string& key, float from, float to) {
  return createWith<ActionTween>(duration, key, from, to);
}

bool ActionTween::init(float duration, const std::string& key, float from, float to) {
  // Without a key the delegate could not tell which property is meant, so init fails.
  if (key.empty()) return false;
  m_key = key;
  m_from = from;
  m_to = to;
  return initWithDuration(duration);
}

void ActionTween::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  m_delegate = dynamic_cast<ActionTweenDelegate*>(target);
}

void ActionTween::update(float t) {
  // The end value exactly at t = 1, whatever the rounding of the steps before.
  float value = t >= 1 ? m_to : m_from + (m_to - m_from) * t;
  // m_delegate is not reset on stop, so m_target tells whether the run is still active.
  if (m_delegate && m_target) m_delegate->updateTweenAction(value, m_key);
}

}  // namespace eng
