// One slot of a list view: the content node (at the cell's origin, z-order 1, tag 1) over a
// normal and a selected background, one of them shown by the selected flag.
#pragma once
#include <string>
#include "engine/Node.h"
#include "engine/WeakRef.h"

class CListViewCell : public eng::Node {
public:
  static CListViewCell* create();

  eng::Node* getNode() const { return m_node.get(); }
  void setNode(eng::Node* node);
  void setStateFrame(const char* normal, const char* selected);
  void setStateFrame(eng::Node* normal, eng::Node* selected);
  void setNormalFrame(const char* name);
  void setNormalFrame(eng::Node* node);
  void setSelectedFrame(const char* name);
  void setSelectedFrame(eng::Node* node);
  void setSelected(bool selected);
  bool isSelected() const { return m_selected; }
  void updateStateFrame();
  // Takes the content node out (with cleanup).
  void reset();

private:
  // Children of the cell; a script may take them out, so they are weak links.
  eng::WeakRef<eng::Node> m_node;
  eng::WeakRef<eng::Node> m_normal;
  eng::WeakRef<eng::Node> m_selectedFrame;
  bool m_selected = false;
};
