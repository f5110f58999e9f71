// A named picture: a rectangle of a texture (in points, y down from the texture's top, as
// texture rectangles are), possibly stored rotated a quarter turn clockwise, with the offset
// of its trimmed rectangle from the centre of its original (untrimmed) size.
#pragma once
#include "engine/Geometry.h"
#include "engine/Object.h"

namespace eng {

class Texture2D;

class SpriteFrame : public Object {
public:
  // Autoreleased; rectangle in points, not rotated, no trim.
  static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
  static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Point& offset,
                                        const Size& originalSize);
  SpriteFrame() {}
  SpriteFrame(const SpriteFrame& other);
  ~SpriteFrame() override;
  bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Point& offset,
                       const Size& originalSize);

  Texture2D* getTexture() const { return m_texture; }
  void setTexture(Texture2D* texture);
  const Rect& getRect() const { return m_rect; }
  void setRect(const Rect& rect) { m_rect = rect; }
  Rect getRectInPixels() const;
  bool isRotated() const { return m_rotated; }
  void setRotated(bool rotated) { m_rotated = rotated; }
  const Point& getOffset() const { return m_offset; }
  void setOffset(const Point& offset) { m_offset = offset; }
  const Size& getOriginalSize() const { return m_originalSize; }
  void setOriginalSize(const Size& size) { m_originalSize = size; }
  Size getOriginalSizeInPixels() const;

private:
  Texture2D* m_texture = nullptr;
  Rect m_rect;
  bool m_rotated = false;
  Point m_offset;
  Size m_originalSize;
};

}  // namespace eng
