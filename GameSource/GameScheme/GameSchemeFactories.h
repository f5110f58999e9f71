// The element factories of the screen loader, one per element type, in a table by type. A
// factory reads its type's property object, builds the node or control and hands it back
// pending release, or null (logged) when the element cannot be built; the loader places and
// attaches it.
#pragma once
#include "GameSource/GameScheme/GameSchemeLoader.h"

namespace schemefactory {

// The largest width, height or cell size a description may give a node.
constexpr int kMaxExtent = 16384;

eng::Node* build(CGameSchemeLoader::ElementType type, const Json::Value& element, const char* name);
// Both sides within 0 to kMaxExtent; otherwise logged.
bool sizeInRange(const eng::Size& size, const char* key);

}  // namespace schemefactory
