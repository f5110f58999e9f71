// Containers that take a colour hand it on to their direct children that take colour
// (children added later keep their own): the control kit's layer and the clipping node.
#pragma once
#include <cstdint>
#include "engine/Color.h"

namespace eng {

class Node;

void passColor(Node* parent, const Color3B& color);
void passOpacity(Node* parent, uint8_t opacity);
void passOpacityModifyRGB(Node* parent, bool value);

}  // namespace eng
