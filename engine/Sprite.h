// A textured rectangle: a texture rectangle (in points, y down from the texture's top; stored
// a quarter turn clockwise when rotated), flips, colour and opacity, the frame it displays,
// and the trim offset of that frame within its untrimmed size (its content size). Drawn on its
// own with one draw call, or, as a child of a batch node, as one quad of the batch's draw.
#pragma once
#include <string>
#include "engine/Color.h"
#include "engine/GLStateCache.h"
#include "engine/Node.h"
#include "engine/Renderer.h"

namespace eng {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;

class Sprite : public Node, public ColorProtocol {
public:
  // All autoreleased; null when the texture, frame or name gives nothing.
  static Sprite* create();
  static Sprite* createWithTexture(Texture2D* texture);  // the whole texture
  static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
  // The flags have no effect.
  static Sprite* createWithSpriteFrame(SpriteFrame* frame, bool flag = false);
  // Null, silently, for a null, empty or unknown name.
  static Sprite* createWithSpriteFrameName(const std::string& name, bool flag = false);
  static Sprite* createWithSpriteFrameName(const char* name, bool flag = false);
  Sprite();
  ~Sprite() override;

  bool init() override;
  bool initWithTexture(Texture2D* texture);
  bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
  bool initWithSpriteFrame(SpriteFrame* frame);
  bool init(SpriteFrame* frame) { return initWithSpriteFrame(frame); }
  bool initWithSpriteFrameName(const std::string& name);

  Texture2D* getTexture() const { return m_texture; }
  virtual void setTexture(Texture2D* texture);
  // The content size becomes the rectangle's size (or the untrimmed size given).
  void setTextureRect(const Rect& rect);
  void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
  const Rect& getTextureRect() const { return m_rect; }
  bool isTextureRectRotated() const { return m_rectRotated; }
  // Texture, rectangle, rotation, offset and untrimmed size from the frame.
  virtual void setDisplayFrame(SpriteFrame* frame);
  bool isFrameDisplayed(SpriteFrame* frame) const;
  // A new frame describing what is shown now (autoreleased).
  SpriteFrame* displayFrame() const;

  void setFlipX(bool flip);
  bool isFlipX() const { return m_flipX; }
  void setFlipY(bool flip);
  bool isFlipY() const { return m_flipY; }

  void setColor(const Color3B& color) override;
  const Color3B& getColor() const override { return m_color; }
  void setOpacity(uint8_t opacity) override;
  uint8_t getOpacity() const override { return m_opacity; }
  void setOpacityModifyRGB(bool value) override;
  bool isOpacityModifyRGB() const override { return m_opacityModifyRGB; }
  void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
  const BlendFunc& getBlendFunc() const { return m_blend; }

  // Children of a batched sprite must be sprites of the same texture.
  void addChild(Node* child, int zOrder, int tag) override;
  using Node::addChild;
  // The batch node drawing this sprite (its parent, or its parent sprite's), or null.
  SpriteBatchNode* getBatchNode() const;

  // The quad in the sprite's own space.
  const TexQuad& getQuad() const { return m_quad; }
  void draw() override;

protected:
  void updateTextureCoords();
  void updateVertices();
  void updateColor();
  void updateBlendFunc();

  Texture2D* m_texture = nullptr;
  Rect m_rect;  // points
  bool m_rectRotated = false;
  Point m_unflippedOffset;  // the frame's offset from the centre of its untrimmed size
  bool m_flipX = false, m_flipY = false;
  Color3B m_color = Color3B::white();
  uint8_t m_opacity = 255;
  bool m_opacityModifyRGB = false;
  BlendFunc m_blend = BlendFunc::alphaNonPremultiplied();
  TexQuad m_quad;
};

}  // namespace eng
