/*
 * Hands a colour, an opacity or the modify-RGB flag to a node's direct children through one shared
 * loop that picks the takers with a dynamic_cast.
 */
#include "engine/ColorPass.h"
#include "engine/Node.h"

namespace eng {

namespace {
template <class F>
void eachColorChild(Node* parent, F f) {
  if (!parent) return;
  // A child without ColorProtocol is skipped, and its own children are not searched.
  for (Node* child : parent->getChildren())
    if (auto* c = dynamic_cast<ColorProtocol*>(child)) f(c);
}
}  // namespace

void passColor(Node* parent, const Color3B& color) {
  eachColorChild(parent, [&](ColorProtocol* c) { c->setColor(color); });
}

void passOpacity(Node* parent, uint8_t opacity) {
  eachColorChild(parent, [&](ColorProtocol* c) { c->setOpacity(opacity); });
}

void passOpacityModifyRGB(Node* parent, bool value) {
  eachColorChild(parent, [&](ColorProtocol* c) { c->setOpacityModifyRGB(value); });
}

}  // namespace eng
