// The kit's base layer: an engine layer that takes a colour, an opacity and the
// opacity-modifies-colour flag and hands each on to its direct children that take colour
// (children added later keep their own), and that can outline itself for debugging.
#pragma once
#include "engine/Color.h"
#include "engine/Layer.h"

class CGUILayer : public eng::Layer, public eng::ColorProtocol {
public:
  static CGUILayer* create();  // pending release; as large as the window

  void setColor(const eng::Color3B& color) override;
  const eng::Color3B& getColor() const override { return m_color; }
  void setOpacity(uint8_t opacity) override;
  uint8_t getOpacity() const override { return m_opacity; }
  void setOpacityModifyRGB(bool value) override;
  bool isOpacityModifyRGB() const override { return m_opacityModifyRGB; }

  void setDebugBounds(bool on) { m_debugBounds = on; }
  bool getDebugBounds() const { return m_debugBounds; }

  void draw() override;
  // A closed outline round (0, 0)-(size) in the current drawing space.
  static void drawBounds(const eng::Size& size, const eng::Color4B& color);

private:
  // Construction leaves them to the implementer: white, opaque, not premultiplied.
  eng::Color3B m_color = eng::Color3B::white();
  uint8_t m_opacity = 255;
  bool m_opacityModifyRGB = false;
  bool m_debugBounds = false;
};
