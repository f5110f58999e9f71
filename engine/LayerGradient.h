// A colour layer shaded from a start colour and opacity to an end colour and opacity along a
// vector (from the start side towards the end side; default straight down). With compressed
// interpolation (the default) the far corners get exactly the start and end colours whatever
// the vector's direction; without it the gradient runs along the vector through the centre
// and may not reach them on a diagonal. The layer's own opacity scales both.
#pragma once
#include "engine/Layer.h"

namespace eng {

class LayerGradient : public LayerColor {
public:
  // Autoreleased; as large as the design area.
  static LayerGradient* create(const Color4B& start, const Color4B& end);
  static LayerGradient* create(const Color4B& start, const Color4B& end, const Point& vector);
  bool initWithColor(const Color4B& start, const Color4B& end, const Point& vector);

  void setStartColor(const Color3B& color) { setColor(color); }
  const Color3B& getStartColor() const { return getColor(); }
  void setEndColor(const Color3B& color) { m_endColor = color; }
  const Color3B& getEndColor() const { return m_endColor; }
  void setStartOpacity(uint8_t opacity) { m_startOpacity = opacity; }
  uint8_t getStartOpacity() const { return m_startOpacity; }
  void setEndOpacity(uint8_t opacity) { m_endOpacity = opacity; }
  uint8_t getEndOpacity() const { return m_endOpacity; }
  // A zero (or not finite) vector counts as straight down.
  void setVector(const Point& vector);
  const Point& getVector() const { return m_vector; }
  void setCompressedInterpolation(bool compressed) { m_compressed = compressed; }
  bool isCompressedInterpolation() const { return m_compressed; }

  void draw() override;

private:
  Color3B m_endColor;
  uint8_t m_startOpacity = 255, m_endOpacity = 255;
  Point m_vector{0, -1};
  bool m_compressed = true;
};

}  // namespace eng
