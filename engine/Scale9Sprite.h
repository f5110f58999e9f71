// A nine-slice sprite: a picture (a sprite frame) cut by its cap insets into corners, edges
// and a centre, then laid out at a preferred size with the corners unscaled, the edges
// stretched along one axis and the centre along both. Insets are a rectangle in the
// picture's points (y down from its top) whose inside is the centre; the empty rectangle
// means the centre third. The pieces are sprites of one batch.
#pragma once
#include <string>
#include "engine/Color.h"
#include "engine/Node.h"

namespace eng {

class Sprite;
class SpriteBatchNode;
class SpriteFrame;

class Scale9Sprite : public Node, public ColorProtocol {
public:
  // Autoreleased; null for a null frame or an unknown name.
  static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
  static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect());
  ~Scale9Sprite() override;
  bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

  // The content size is the preferred size.
  void setContentSize(const Size& size) override;
  void setPreferredSize(const Size& size) { setContentSize(size); }
  const Size& getPreferredSize() const { return m_contentSize; }
  const Size& getOriginalSize() const { return m_originalSize; }
  void setCapInsets(const Rect& insets);
  // The insets in use (the centre third when none were given).
  const Rect& getCapInsets() const { return m_insets; }

  void setColor(const Color3B& color) override;
  const Color3B& getColor() const override { return m_color; }
  void setOpacity(uint8_t opacity) override;
  uint8_t getOpacity() const override { return m_opacity; }
  void setOpacityModifyRGB(bool value) override;
  bool isOpacityModifyRGB() const override { return m_opacityModifyRGB; }

private:
  void cutPieces();
  void layout();

  SpriteFrame* m_frame = nullptr;
  SpriteBatchNode* m_batch = nullptr;  // a child
  Sprite* m_pieces[9] = {};            // row by row from the top, owned by the batch
  Size m_originalSize;
  Rect m_insets;
  float m_columns[3] = {}, m_rows[3] = {};  // widths left to right, heights top to bottom
  Color3B m_color = Color3B::white();
  uint8_t m_opacity = 255;
  bool m_opacityModifyRGB = false;
};

}  // namespace eng
