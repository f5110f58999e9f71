/*
 * The setters store a value first and then pass the stored one on to the children, so the getters
 * answer for the layer itself.
 */
#include "GameUI/GUILayer.h"
#include "engine/ColorPass.h"
#include "engine/DebugDraw.h"
#include "engine/Factory.h"

CGUILayer* CGUILayer::create() { return eng::createWith<CGUILayer>(); }

void CGUILayer::setColor(const eng::Color3B& color) {
  m_color = color;
  eng::passColor(this, m_color);
}

void CGUILayer::setOpacity(uint8_t opacity) {
  m_opacity = opacity;
  eng::passOpacity(this, m_opacity);
}

void CGUILayer::setOpacityModifyRGB(bool value) {
  m_opacityModifyRGB = value;
  eng::passOpacityModifyRGB(this, m_opacityModifyRGB);
}

void CGUILayer::drawBounds(const eng::Size& size, const eng::Color4B& color) {
  eng::drawPoly({eng::Point(0, 0), eng::Point(size.width, 0), eng::Point(size.width, size.height),
                 eng::Point(0, size.height)},
                true, color);
}

// The base layer draws first, so the yellow outline of the content size is not covered by it.
void CGUILayer::draw() {
  eng::Layer::draw();
  if (m_debugBounds) drawBounds(m_contentSize, eng::Color4B(255, 255, 0, 255));
}
