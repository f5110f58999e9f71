// An interval action that shakes its target around where it stood: every step puts it at a
// random offset of up to the strength on each axis, and stopping puts it back.
#pragma once
#include "engine/ActionInterval.h"

class Shake : public eng::ActionInterval {
public:
  static Shake* create(float duration, float strength);
  bool init(float duration, float strength);
  void startWithTarget(eng::Node* target) override;
  void update(float t) override;
  void stop() override;
  Shake* copyAction() const override { return create(m_duration, m_strength); }
  float getStrength() const { return m_strength; }

private:
  float m_strength = 0;
  eng::Point m_start;
};
