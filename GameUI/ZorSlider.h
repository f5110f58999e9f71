// The horizontal slider: a background, a progress picture that shows its leftmost part up to
// the thumb, and a thumb the player drags. Its value stays in [minimum, maximum]; touches
// reach only the narrower allowed band. Every change of value fires event 0 with the value.
//
// A track of no width (offsets filling the background) or a range of no extent gives the
// thumb the track's left end instead of dividing by zero; a cancelled drag ends like a
// release without moving the value.
#pragma once
#include "GameUI/ZorThumbTrack.h"

enum { SliderEvent_ValueChange = 0 };

class CZorSlider : public ZorThumbTrack {
public:
  static CZorSlider* createWithSprite(eng::Sprite* background, eng::Sprite* progress, eng::Sprite* thumb);
  static CZorSlider* sliderWithSprites(eng::Sprite* background, eng::Sprite* progress, eng::Sprite* thumb) {
    return createWithSprite(background, progress, thumb);
  }
  // Null when any of the three frames is missing.
  static CZorSlider* createWithSpriteFrameName(const char* background, const char* progress, const char* thumb);
  ~CZorSlider() override;

  virtual float getValue() const { return m_value; }
  virtual void setValue(float value, bool notify = true);
  virtual float getMinimumValue() const { return m_minimum; }
  virtual void setMinimumValue(float v);
  virtual float getMaximumValue() const { return m_maximum; }
  virtual void setMaximumValue(float v);
  virtual float getMinimumAllowedValue() const { return m_minimumAllowed; }
  virtual void setMinimumAllowedValue(float v) { m_minimumAllowed = v; }
  virtual float getMaximumAllowedValue() const { return m_maximumAllowed; }
  virtual void setMaximumAllowedValue(float v) { m_maximumAllowed = v; }
  virtual eng::Sprite* getProgressSprite() const { return m_progress; }
  virtual void setProgressSprite(eng::Sprite* sprite) { keep(m_progress, sprite); }
  virtual bool initWithSprites(eng::Sprite* background, eng::Sprite* progress, eng::Sprite* thumb);

  void needsLayout() override;
  bool isTouchInside(eng::Touch* touch) override;
  // The touch area reaches half a thumb past either end.
  eng::Rect getBoundingBoxToWorld() override;
  bool touchBegan(eng::Touch* touch) override;
  void touchMoved(eng::Touch* touch) override;
  void touchEnded(eng::Touch* touch) override;

private:
  float valueForLocation(const eng::Point& p) const;
  float trackWidth() const { return travelEnd() - m_leftOffset; }
  float thumbHalfWidth() const;

  eng::Sprite* m_progress = nullptr;
  float m_value = 0;
  float m_minimum = 0, m_maximum = 1;
  float m_minimumAllowed = 0, m_maximumAllowed = 1;
};
