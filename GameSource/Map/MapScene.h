// The map's container: the scene-type node the map control moves and scales. It keeps a list
// of UI nodes whose scale follows the zoom so that they shrink less than the map; a node
// removed from the scene, one by one or all at once, leaves the list too.
#pragma once
#include "engine/Scene.h"

namespace eng {
class Array;
}

class CMapScene : public eng::Scene {
public:
  static CMapScene* create();  // pending release
  CMapScene();
  ~CMapScene() override;

  // Adds the node (tag 1) and rescales the UI nodes; a null node or one with a parent is
  // ignored.
  void AddUINode(eng::Node* node, int zOrder = 1);
  // Scale of every UI node: 1 + (1 - zoom) x map width / visible screen width.
  void UpdateGUI();
  unsigned getUINodeCount() const;

  void removeChild(eng::Node* child, bool cleanup = true) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void onExit() override;
  void draw() override;

private:
  eng::Array* m_uiNodes;  // one reference each
};
