/*
 * Jitters a node by random offsets from a position saved at the start and restored at the stop.
 */
#include "GameUI/Shake.h"
#include <cstdlib>
#include "engine/Factory.h"
#include "engine/Node.h"

namespace {
// In [-1, 1) from a non-negative 31-bit random integer.
float unitRandom() { return 2.0f * static_cast<float>((std::rand() & 0x7FFFFFFF) / 2147483648.0) - 1.0f; }
}  // namespace

Shake* Shake::create(float duration, float strength) { return eng::createWith<Shake>(duration, strength); }

bool Shake::init(float duration, float strength) {
  m_strength = strength;
  return initWithDuration(duration);
}

void Shake::startWithTarget(eng::Node* target) {
  eng::ActionInterval::startWithTarget(target);
  m_start = target->getPosition();
}

void Shake::update(float) {
  if (!m_target) return;
  float r1 = unitRandom();
  float r2 = unitRandom();
  // Offsets start from m_start, not the current position, so they don't add up: x 100 with
  // strength 5 stays between 95 and 105.
  m_target->setPosition(m_start.x + m_strength * r1, m_start.y + m_strength * r2);
}

void Shake::stop() {
  // Done before the base stop, while m_target is still at hand.
  if (m_target) m_target->setPosition(m_start);
  eng::ActionInterval::stop();
}
