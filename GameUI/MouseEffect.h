// Touch feedback: a node that, installed as the touch dispatcher's observer, shows a short
// fading sprite where the player touches, at most one per refresh period (0.01 s). A screen
// that wants it adds a CMouseEffectDelegate where the sprites should appear and calls init().
// The delegate stops observing when it is destroyed.
#pragma once
#include "engine/Sprite.h"
#include "engine/TouchDelegate.h"

class CMouseEffectDelegate;

class CMouseEffect : public eng::Sprite {
public:
  static constexpr const char* kFrame = "CommonUI/MouseEffect/02.png";
  // A child of the delegate at (x, y), pending release; null without the sprite frame.
  static CMouseEffect* create(CMouseEffectDelegate* delegate, float x, float y);
  void setOpacity(uint8_t opacity) override { eng::Sprite::setOpacity(opacity); }
  void onEnter() override;

private:
  void stop();
};

class CMouseEffectDelegate : public eng::Node, public eng::TouchDispatcherDelegate {
public:
  static CMouseEffectDelegate* create();
  ~CMouseEffectDelegate() override;
  bool init() override;
  void onTouch(float x, float y) override;
  void refreshEffects(float dt);
  bool isReady() const { return m_ready; }

private:
  bool m_ready = true;
};
