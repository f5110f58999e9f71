// Colour types (bytes 0-255 and floats 0-1) and the colour-and-opacity protocol that nodes
// taking a colour implement, so that containers can hand colour and opacity on to them.
#pragma once
#include <cstdint>

namespace eng {

struct Color3B {
  uint8_t r = 0, g = 0, b = 0;
  Color3B() {}
  Color3B(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}
  bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Color3B& o) const { return !(*this == o); }
  static Color3B white() { return Color3B(255, 255, 255); }
  static Color3B black() { return Color3B(0, 0, 0); }
};

struct Color4B {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  Color4B() {}
  Color4B(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) : r(red), g(green), b(blue), a(alpha) {}
  bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const Color4B& o) const { return !(*this == o); }
};

struct Color4F {
  float r = 0, g = 0, b = 0, a = 0;
  Color4F() {}
  Color4F(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
  explicit Color4F(const Color4B& c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}
};

// Implemented next to Node by every class that takes a colour (colour layers, sprites, labels).
class ColorProtocol {
public:
  virtual ~ColorProtocol() {}
  virtual void setColor(const Color3B& color) = 0;
  virtual const Color3B& getColor() const = 0;
  virtual void setOpacity(uint8_t opacity) = 0;
  virtual uint8_t getOpacity() const = 0;
  // When set, the drawn colour is the colour multiplied by the opacity (premultiplied alpha).
  virtual void setOpacityModifyRGB(bool value) = 0;
  virtual bool isOpacityModifyRGB() const = 0;
};

}  // namespace eng
