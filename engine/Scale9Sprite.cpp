/*
 * Cuts a sprite frame into up to nine sprites and stretches them to the node's content size.
 * setCapInsets turns the insets into column widths and row heights, cutPieces makes a sprite for
 * each cell that has an area, and layout places and scales them. A new size needs only layout,
 * while new insets need all three steps. The colour and opacity are kept here as well as on the
 * pieces, so a recut can pass them on.
 */
#include "engine/Scale9Sprite.h"
#include <algorithm>
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"

namespace eng {

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
  if (!frame || !frame->getTexture()) return nullptr;
  Scale9Sprite* s = new Scale9Sprite;
  if (!s->initWithSpriteFrame(frame, capInsets)) {
    s->release();
    return nullptr;
  }
  return autoreleased(s);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
  return createWithSpriteFrame(name.empty() ? nullptr : SpriteFrameCache::shared()->spriteFrameByName(name),
                               capInsets);
}

Scale9Sprite::~Scale9Sprite() {
  if (m_frame) m_frame->release();
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
  if (!frame || !frame->getTexture()) return false;
  assignRetained(m_frame, frame);
  m_originalSize = frame->getRect().size;
  m_anchorPoint = Point(0.5f, 0.5f);
  if (!m_batch) {
    m_batch = SpriteBatchNode::createWithTexture(frame->getTexture(), 9);
    addChild(m_batch);
  }
  // The frame, the original size and the batch must be in place by now: the pieces are cut from
  // them.
  setCapInsets(capInsets);
  setContentSize(m_originalSize);
  return true;
}

void Scale9Sprite::setCapInsets(const Rect& insets) {
  const float w = m_originalSize.width, h = m_originalSize.height;
  Rect r = insets == Rect::zero() ? Rect(w / 3, h / 3, w / 3, h / 3) : insets;
  // Insets reaching outside the picture are brought inside it.
  float x0 = std::clamp(r.getMinX(), 0.0f, w), x1 = std::clamp(r.getMaxX(), x0, w);
  float y0 = std::clamp(r.getMinY(), 0.0f, h), y1 = std::clamp(r.getMaxY(), y0, h);
  // With a width of 30, insets from 20 to 40 give x0 = 20 and x1 = 30: columns of 20, 10 and 0, so
  // the right column gets no pieces.
  m_insets = Rect(x0, y0, x1 - x0, y1 - y0);
  m_columns[0] = x0; m_columns[1] = x1 - x0; m_columns[2] = w - x1;
  m_rows[0] = y0; m_rows[1] = y1 - y0; m_rows[2] = h - y1;
  cutPieces();
  layout();
}

// Drops the old pieces and cuts new ones. A cell without width or height stays null, which layout
// relies on when it divides by the column and row sizes.
void Scale9Sprite::cutPieces() {
  m_batch->removeAllChildren();
  const Rect& f = m_frame->getRect();
  const bool rotated = m_frame->isRotated();
  float sy = 0;
  for (int row = 0; row < 3; ++row) {
    float sx = 0;
    for (int col = 0; col < 3; ++col) {
      const float sw = m_columns[col], sh = m_rows[row];
      Sprite*& piece = m_pieces[row * 3 + col];
      piece = nullptr;
      // For a rotated picture 30 high with rows of 10, the top row starts 20 to the right of the
      // frame's origin and the bottom row at 0; columns run along the texture's y.
      if (sw > 0 && sh > 0) {
        // A rotated picture lies a quarter turn clockwise: its rows run right to left.
        Rect r = rotated ? Rect(f.origin.x + f.size.height - sy - sh, f.origin.y + sx, sw, sh)
                         : Rect(f.origin.x + sx, f.origin.y + sy, sw, sh);
        piece = Sprite::createWithTexture(m_frame->getTexture(), r, rotated);
        piece->setAnchorPoint(Point(0, 0));
        piece->setColor(m_color);
        piece->setOpacity(m_opacity);
        m_batch->addChild(piece);
      }
      sx += sw;
    }
    sy += m_rows[row];
  }
}

// Negative sizes become zero. Before the batch exists there is nothing to lay out.
void Scale9Sprite::setContentSize(const Size& size) {
  Node::setContentSize(Size(std::max(0.0f, size.width), std::max(0.0f, size.height)));
  if (m_batch) layout();
}

void Scale9Sprite::layout() {
  // Along each axis the caps keep their size and the centre takes the rest; when the size is
  // smaller than the caps, the caps shrink together and the centre vanishes.
  auto axis = [](const float parts[3], float total, float out[3]) {
    float caps = parts[0] + parts[2];
    // Parts 10, 20, 10 at a total of 100 become 10, 80, 10, so the centre is scaled by 4.
    if (total >= caps) {
      out[0] = parts[0];
      out[1] = total - caps;
      out[2] = parts[2];
    } else {
      // Caps of 10 and 10 at a total of 15 give k = 0.75, so 7.5 each.
      float k = caps > 0 ? total / caps : 0;
      out[0] = parts[0] * k;
      out[1] = 0;
      out[2] = parts[2] * k;
    }
  };
  float widths[3], heights[3];
  axis(m_columns, m_contentSize.width, widths);
  axis(m_rows, m_contentSize.height, heights);
  float y = m_contentSize.height;  // rows from the top
  for (int row = 0; row < 3; ++row) {
    // Pieces are anchored at their bottom left, so y steps down by the row's height before the row
    // is placed.
    y -= heights[row];
    float x = 0;
    for (int col = 0; col < 3; ++col) {
      if (Sprite* piece = m_pieces[row * 3 + col]) {
        piece->setPosition(x, y);
        piece->setScaleX(widths[col] / m_columns[col]);
        piece->setScaleY(heights[row] / m_rows[row]);
        piece->setVisible(widths[col] > 0 && heights[row] > 0);
      }
      x += widths[col];
    }
  }
}

void Scale9Sprite::setColor(const Color3B& color) {
  m_color = color;
  for (Sprite* p : m_pieces)
    if (p) p->setColor(color);
}

void Scale9Sprite::setOpacity(uint8_t opacity) {
  m_opacity = opacity;
  for (Sprite* p : m_pieces)
    if (p) p->setOpacity(opacity);
}

void Scale9Sprite::setOpacityModifyRGB(bool value) {
  m_opacityModifyRGB = value;
  for (Sprite* p : m_pieces)
    if (p) p->setOpacityModifyRGB(value);
}

}  // namespace eng
