// Clips its children to the shape of a stencil node through the stencil buffer: where the
// stencil draws (with an alpha threshold below 1, only where its texture's alpha is above it),
// the children show; inverted, they show everywhere else. Clipping nodes nest: each level
// owns one bit of the stencil buffer and its children must pass every enclosing level too.
// Past the buffer's bits (8 in the headless context) a level draws its children unclipped
// and says so in the log. Without a drawing context the node is a plain node.
#pragma once
#include "engine/Color.h"
#include "engine/Node.h"

namespace eng {

class ClippingNode : public Node, public ColorProtocol {
public:
  static ClippingNode* create();
  static ClippingNode* create(Node* stencil);
  // The stencil is a sprite of the named frame at its untrimmed size; null for an unknown name.
  static ClippingNode* createSpriteFrameName(const char* name);
  ~ClippingNode() override;
  bool init() override { return init(nullptr); }
  bool init(Node* stencil);

  Node* getStencil() const { return m_stencil; }
  void setStencil(Node* stencil);  // one reference; drawn in the clipping node's space
  float getAlphaThreshold() const { return m_alphaThreshold; }
  void setAlphaThreshold(float threshold) { m_alphaThreshold = threshold; }
  bool isInverted() const { return m_inverted; }
  void setInverted(bool inverted) { m_inverted = inverted; }

  void setColor(const Color3B& color) override;
  const Color3B& getColor() const override { return m_color; }
  void setOpacity(uint8_t opacity) override;
  uint8_t getOpacity() const override { return m_opacity; }
  void setOpacityModifyRGB(bool value) override;
  bool isOpacityModifyRGB() const override { return m_opacityModifyRGB; }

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
  Color3B m_color = Color3B::white();
  uint8_t m_opacity = 255;
  bool m_opacityModifyRGB = false;
};

}  // namespace eng
