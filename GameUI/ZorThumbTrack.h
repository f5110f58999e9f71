// What the slider and the switch share: a background picture with a thumb travelling along
// it between two offsets, both sprites kept by the control, the thumb dimmed while disabled,
// and touch locations taken along the background.
#pragma once
#include "GameUI/ZorControl.h"

namespace eng {
class Sprite;
}

class ZorThumbTrack : public CZorControl {
public:
  ZorThumbTrack();
  ~ZorThumbTrack() override;

  virtual float getLeftOffset() const { return m_leftOffset; }
  virtual void setLeftOffset(float x);
  virtual float getRightOffset() const { return m_rightOffset; }
  virtual void setRightOffset(float x);
  virtual eng::Sprite* getThumbSprite() const { return m_thumb; }
  virtual void setThumbSprite(eng::Sprite* sprite) { keep(m_thumb, sprite); }
  virtual eng::Sprite* getBackgroundSprite() const { return m_background; }
  virtual void setBackgroundSprite(eng::Sprite* sprite) { keep(m_background, sprite); }

  void setEnabled(bool enabled) override;
  // The touch in the control's space, x held on the background.
  eng::Point locationFromTouch(eng::Touch* touch);

protected:
  // The layer set-up both share: anchor counted, touches on, the sprites kept, the content
  // size the union of background and thumb, the background centred and the thumb at the left.
  bool initTrack(eng::Sprite* background, eng::Sprite* thumb);
  float backgroundWidth() const;
  // Travel of the thumb's centre: [leftOffset, background width - rightOffset].
  float travelEnd() const { return backgroundWidth() - m_rightOffset; }
  void setThumbColor(bool pressed);
  static void keep(eng::Sprite*& slot, eng::Sprite* sprite);
  // A sprite name that becomes a sprite of that frame; a null name is reported.
  static eng::Sprite* spriteOfFrame(const char* name);

  eng::Sprite* m_thumb = nullptr;
  eng::Sprite* m_background = nullptr;
  float m_leftOffset = 0;
  float m_rightOffset = 0;
};
