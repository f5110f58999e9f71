// A sprite with several animations under integer keys: the main one loops, any other plays
// once and then the group falls back to the main one, telling the script registered for
// its event 0 each time. The running action is found by its tag, not kept: its call back to
// the group keeps the group, and a kept action would keep it for ever.
#pragma once
#include <map>
#include "engine/Sprite.h"

namespace eng {
class Action;
class Animation;
}  // namespace eng

enum AnimateGroupEvent { AnimateGroupEvent_ChangeAnimate = 0 };

class CZorAnimateGroup : public eng::Sprite {
public:
  static CZorAnimateGroup* create();
  ~CZorAnimateGroup() override;

  // From the engine's animation cache; an unknown name stores nothing.
  void setAnimation(int key, const char* name);
  void setAnimation(int key, eng::Animation* animation);
  bool startup(int key);
  bool playAnimate(int key);
  int getMainKey() const { return m_mainKey; }
  // The animation running now, or null.
  eng::Action* getRunningAnimate() { return getActionByTag(kAnimateTag); }
  static constexpr int kAnimateTag = 0x414E4752;

private:
  void fallBack();

  std::map<int, eng::Animation*> m_animations;  // one reference each
  int m_mainKey = 0;
};
