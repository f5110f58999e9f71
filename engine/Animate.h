// The action that plays an animation on a sprite: each frame shows its sprite frame for its
// share of the loop, a finite animation ends on its last frame, an endless one repeats until
// stopped. An animation without frames or without length ends at its first step (it never
// divides by zero and never spins); non-sprite targets only pass the time.
#pragma once
#include "engine/Action.h"

namespace eng {

class Animation;
class SpriteFrame;

class Animate : public ActionInterval {
public:
  static Animate* create(Animation* animation);  // autoreleased; null for a null animation
  ~Animate() override;
  bool init(Animation* animation);
  Animation* getAnimation() const { return m_animation; }

  bool isDone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  void update(float t) override;
  Animate* copyAction() const override { return create(m_animation); }

private:
  bool endless() const;
  int frameAt(float loopFraction) const;
  void show(int index);

  Animation* m_animation = nullptr;
  float m_oneLoop = 0;  // seconds
  int m_shown = -1;
  SpriteFrame* m_original = nullptr;
};

}  // namespace eng
