// The root of a tree the director runs: as large as the design area, anchored at its centre
// but placed by its lower-left corner.
#pragma once
#include "engine/Node.h"

namespace eng {

class Scene : public Node {
public:
  static Scene* create();  // autoreleased
  Scene();
  bool init() override;
};

}  // namespace eng
