#include "engine/Action.h"
#include <algorithm>
#include <cmath>

namespace eng {

void Action::startWithTarget(Node* target) {
  m_originalTarget = m_target = target;
}

void Action::stop() { m_target = nullptr; }

bool ActionInterval::initWithDuration(float duration) {
  // NaN would never compare as done: such an action would run for ever.
  m_duration = std::isnan(duration) ? 0 : duration;
  m_elapsed = 0;
  return true;
}

void ActionInterval::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  m_elapsed = 0;
}

void ActionInterval::step(float dt) {
  if (std::isfinite(dt) && dt > 0) m_elapsed += dt;
  // A zero duration completes at once instead of dividing by zero.
  float t = m_duration > 0 ? m_elapsed / m_duration : 1.0f;
  update(std::max(0.0f, std::min(1.0f, t)));
  if (m_duration <= 0) m_elapsed = std::max(m_elapsed, m_duration);
}

void ActionInstant::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  m_done = false;
}

void ActionInstant::step(float dt) {
  (void)dt;
  update(1);
  m_done = true;
}

}  // namespace eng
