#include "GameUI/GUILayer.h"
#include "engine/DebugDraw.h"
#include "engine/Factory.h"

CGUILayer* CGUILayer::create() { return eng::createWith<CGUILayer>(); }

namespace {
template <class F>
void eachColorChild(eng::Node* parent, F f) {
  if (!parent) return;
  for (eng::Node* child : parent->getChildren())
    if (auto* c = dynamic_cast<eng::ColorProtocol*>(child)) f(c);
}
}  // namespace

void CGUILayer::passColor(eng::Node* parent, const eng::Color3B& color) {
  eachColorChild(parent, [&](eng::ColorProtocol* c) { c->setColor(color); });
}

void CGUILayer::passOpacity(eng::Node* parent, uint8_t opacity) {
  eachColorChild(parent, [&](eng::ColorProtocol* c) { c->setOpacity(opacity); });
}

void CGUILayer::passOpacityModifyRGB(eng::Node* parent, bool value) {
  eachColorChild(parent, [&](eng::ColorProtocol* c) { c->setOpacityModifyRGB(value); });
}

void CGUILayer::setColor(const eng::Color3B& color) {
  m_color = color;
  passColor(this, m_color);
}

void CGUILayer::setOpacity(uint8_t opacity) {
  m_opacity = opacity;
  passOpacity(this, m_opacity);
}

void CGUILayer::setOpacityModifyRGB(bool value) {
  m_opacityModifyRGB = value;
  passOpacityModifyRGB(this, m_opacityModifyRGB);
}

void CGUILayer::drawBounds(const eng::Size& size, const eng::Color4B& color) {
  eng::drawPoly({eng::Point(0, 0), eng::Point(size.width, 0), eng::Point(size.width, size.height),
                 eng::Point(0, size.height)},
                true, color);
}

void CGUILayer::draw() {
  eng::Layer::draw();
  if (m_debugBounds) drawBounds(m_contentSize, eng::Color4B(255, 255, 0, 255));
}
