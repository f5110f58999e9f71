// The two-state switch: a background and a thumb the player drags to one end or the other.
// The status is a bool; which end it rests at depends on the on side. It fires no events:
// scripts read the status. A cancelled drag lets the thumb settle back where its status
// rests instead of staying pressed.
#pragma once
#include "GameUI/ZorThumbTrack.h"

class CZorSwitch : public ZorThumbTrack {
public:
  static constexpr int kSettleTag = 0x5357;  // the thumb's settle action
  static constexpr float kSettleSeconds = 0.3f;

  static CZorSwitch* createWithSprite(eng::Sprite* background, eng::Sprite* thumb);
  // Null when either frame is missing.
  static CZorSwitch* createWithSpriteFrameName(const char* background, const char* thumb);
  CZorSwitch();

  virtual bool getStatus() const { return m_status; }
  virtual void setStatus(bool status);
  virtual bool getOnSide() const { return m_onSide; }
  virtual void setOnSide(bool onSide) { m_onSide = onSide; }
  virtual bool initWithSprites(eng::Sprite* background, eng::Sprite* thumb);

  void needsLayout() override;
  bool isTouchInside(eng::Touch* touch) override;
  bool touchBegan(eng::Touch* touch) override;
  void touchMoved(eng::Touch* touch) override;
  void touchEnded(eng::Touch* touch) override;

private:
  void setThumbPos(const eng::Point& p);
  void settled();

  bool m_status = false;
  bool m_onSide = true;
  float m_dragOffset = 0;
};
