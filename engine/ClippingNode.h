// Clips its children to the shape of a stencil node through the stencil buffer: where the
// stencil draws (with an alpha threshold below 1, only where its texture's alpha is above it),
// the children show; inverted, they show everywhere else. Clipping nodes nest: each level
// owns one bit of the stencil buffer and its children must pass every enclosing level too.
// Past the buffer's bits (8 in the headless context) a level draws its children unclipped
// and says so in the log. Without a drawing context the node is a plain node.
#pragma once
#include "engine/Node.h"

namespace eng {

class ClippingNode : public Node {
public:
  static ClippingNode* create();
  static ClippingNode* create(Node* stencil);
  ~ClippingNode() override;
  bool init() override { return init(nullptr); }
  bool init(Node* stencil);

  Node* getStencil() const { return m_stencil; }
  void setStencil(Node* stencil);  // one reference; drawn in the clipping node's space
  float getAlphaThreshold() const { return m_alphaThreshold; }
  void setAlphaThreshold(float threshold) { m_alphaThreshold = threshold; }
  bool isInverted() const { return m_inverted; }
  void setInverted(bool inverted) { m_inverted = inverted; }

  void onEnter() override;
  void onEnterTransitionDidFinish() override;
  void onExitTransitionDidStart() override;
  void onExit() override;
  void visit() override;

private:
  void drawStencil();

  Node* m_stencil = nullptr;
  float m_alphaThreshold = 1;
  bool m_inverted = false;
};

}  // namespace eng
