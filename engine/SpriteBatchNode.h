// Draws its sprites (children, and their sprite children) as quads of one texture atlas in
// a single draw call, in the order a visit would draw them. Only sprites of the batch's texture
// are taken as children. The quads are gathered at each visit from the sprites' current
// placement, colour and frame, so nothing has to tell the batch that a sprite changed.
#pragma once
#include <string>
#include "engine/GLStateCache.h"
#include "engine/Node.h"

namespace eng {

class Sprite;
class Texture2D;
class TextureAtlas;

class SpriteBatchNode : public Node {
public:
  static constexpr unsigned kDefaultCapacity = 29;
  // Autoreleased; null without a texture.
  static SpriteBatchNode* createWithTexture(Texture2D* texture, unsigned capacity = kDefaultCapacity);
  // The texture from the texture cache's ordinary load.
  static SpriteBatchNode* create(const std::string& path, unsigned capacity = kDefaultCapacity);
  ~SpriteBatchNode() override;
  bool initWithTexture(Texture2D* texture, unsigned capacity);

  Texture2D* getTexture() const;
  TextureAtlas* getTextureAtlas() const { return m_atlas; }
  void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
  const BlendFunc& getBlendFunc() const { return m_blend; }

  // Refused (with a log line) for anything but a sprite of the batch's texture.
  void addChild(Node* child, int zOrder, int tag) override;
  using Node::addChild;
  void visit() override;
  void draw() override;

private:
  void gather(Node* node, const AffineTransform& toBatch);

  TextureAtlas* m_atlas = nullptr;
  BlendFunc m_blend = BlendFunc::alphaNonPremultiplied();
};

}  // namespace eng
