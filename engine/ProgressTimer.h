// Shows part of a sprite by a percentage: as a bar growing from a midpoint along the axes its
// change rate picks, or as a radial sweep clockwise from twelve o'clock around the midpoint
// (anticlockwise when reversed). It draws the sprite's texture itself; the sprite is kept,
// not added as a child.
#pragma once
#include "engine/Color.h"
#include "engine/Node.h"

namespace eng {

class Sprite;

enum class ProgressTimerType { Radial = 0, Bar = 1 };

class ProgressTimer : public Node, public ColorProtocol {
public:
  static ProgressTimer* create(Sprite* sprite);  // autoreleased; null for a null sprite
  ~ProgressTimer() override;
  bool initWithSprite(Sprite* sprite);

  void setType(ProgressTimerType type) { m_type = type; }
  ProgressTimerType getType() const { return m_type; }
  // 0 to 100; values outside are clamped and NaN counts as 0.
  void setPercentage(float percentage);
  float getPercentage() const { return m_percentage; }
  void setReverseProgress(bool reverse) { m_reverse = reverse; }
  bool isReverseDirection() const { return m_reverse; }
  // In the sprite's unit square, (0, 0) bottom-left; clamped to it.
  void setMidpoint(const Point& midpoint);
  const Point& getMidpoint() const { return m_midpoint; }
  // For bars: 1 on an axis grows the bar along it, 0 shows that axis whole.
  void setBarChangeRate(const Point& rate);
  const Point& getBarChangeRate() const { return m_barChangeRate; }
  Sprite* getSprite() const { return m_sprite; }
  void setSprite(Sprite* sprite);

  void setColor(const Color3B& color) override;
  const Color3B& getColor() const override;
  void setOpacity(uint8_t opacity) override;
  uint8_t getOpacity() const override;
  void setOpacityModifyRGB(bool value) override;
  bool isOpacityModifyRGB() const override;

  void draw() override;

private:
  Sprite* m_sprite = nullptr;
  ProgressTimerType m_type = ProgressTimerType::Radial;
  float m_percentage = 0;
  bool m_reverse = false;
  Point m_midpoint{0.5f, 0.5f};
  Point m_barChangeRate{1, 1};
};

}  // namespace eng
