/*
 * Joins one sprite frame and its mirrored copies into a symmetric picture. InitControl turns the
 * type into rows and columns, makes a batch node on the frame's texture with that capacity, and
 * has CreateMirrorNode place the copies. The frame is retained because CreateMirrorNode reads its
 * rectangle after the lookup. The control takes its size from the frame and the grid, not from the
 * size argument.
 */
#include "GameUI/ZorSpriteJoint.h"
#include <algorithm>
#include <cmath>
#include "engine/Factory.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrameCache.h"

ZorSpriteJoint* ZorSpriteJoint::create(uint8_t type, const char* frame, const eng::Size& size,
                                       const eng::Rect& capInsets) {
  ZorSpriteJoint* j = new ZorSpriteJoint;
  if (!j->init() || !j->InitControl(type, frame, size, capInsets)) {
    j->release();
    return nullptr;
  }
  return eng::autoreleased(j);
}

ZorSpriteJoint::~ZorSpriteJoint() {
  if (m_frame) m_frame->release();
}

bool ZorSpriteJoint::InitControl(uint8_t type, const char* frame, const eng::Size& size, const eng::Rect& capInsets) {
  if (!frame) return false;
  m_type = type;
  unsigned count = CalculateCellCount(size, capInsets);
  if (!CreateSpriteBatch(frame, static_cast<uint16_t>(count))) return false;
  if (type == ZorSpriteType9)
    Create9Node(size, capInsets);
  else
    CreateMirrorNode();
  return true;
}

// Needs m_type to be set first. A type of 4 or more leaves the grid as it was, which is 1 by 1 on
// a new object, so such a control shows a single unmirrored copy.
unsigned ZorSpriteJoint::CalculateCellCount(const eng::Size&, const eng::Rect&) {
  static const uint8_t kGrid[][2] = {{1, 2}, {2, 1}, {2, 2}, {3, 3}};  // rows, columns
  if (m_type < 4) {
    m_rows = kGrid[m_type][0];
    m_columns = kGrid[m_type][1];
  }
  return unsigned(m_rows) * m_columns;
}

bool ZorSpriteJoint::CreateSpriteBatch(const char* frame, uint16_t capacity) {
  eng::SpriteFrame* f = frame ? eng::SpriteFrameCache::shared()->spriteFrameByName(frame) : nullptr;
  if (!f) return false;
  // Retained before the old one is released, in case both are the same frame.
  f->retain();
  if (m_frame) m_frame->release();
  m_frame = f;
  eng::SpriteBatchNode* batch = eng::SpriteBatchNode::createWithTexture(f->getTexture(), std::max<uint16_t>(capacity, 1));
  if (!batch) return false;
  // The old batch is removed once the new one exists, so a failed creation leaves it in place.
  if (eng::SpriteBatchNode* old = m_batch) old->removeFromParent();
  addChild(batch, 1, kBatchTag);
  m_batch = batch;
  return true;
}

void ZorSpriteJoint::CreateMirrorNode() {
  if (!m_batch || !m_frame) return;
  const eng::Rect& F = m_frame->getRect();
  eng::Size total(std::trunc(F.size.width * m_columns), std::trunc(F.size.height * m_rows));
  setContentSize(total);
  struct Place {
    float fx, fy;
    bool flipX, flipY;
  };
  // In the order top left, top right, bottom left, bottom right, with the flips that mirror the
  // first copy into that corner.
  static const Place kPlaces[4] = {{0, 1, false, false}, {1, 1, true, false}, {0, 0, false, true}, {1, 0, true, true}};
  unsigned n = std::min(unsigned(m_rows) * m_columns, 4u);
  for (unsigned i = 0; i < n; ++i) {
    unsigned index = i;
    if (m_type == ZorSpriteType2V && i == 1) index = 2;  // the vertical pair: top and bottom-left
    const Place& at = kPlaces[index];
    eng::Sprite* s = eng::Sprite::createWithTexture(m_batch->getTexture(), F, m_frame->isRotated());
    if (!s) continue;
    s->ignoreAnchorPointForPosition(false);
    s->setFlipX(at.flipX);
    s->setFlipY(at.flipY);
    // The same fractions serve as anchor and position, which pins each copy's outer corner to the
    // matching corner of the control. A 40 by 30 frame in a square gives 80 by 60: the top right
    // copy has its top right corner at (80, 60) and reaches back to the middle.
    s->setAnchorPoint(eng::Point(at.fx, at.fy));
    s->setPosition(total.width * at.fx, total.height * at.fy);
    m_batch->addChild(s);
  }
}

void ZorSpriteJoint::draw() {
  CZorControl::draw();
  if (m_showBound) drawBounds(m_contentSize, eng::Color4B(255, 255, 255, 255));
}
