/*
 * Fills a control's rectangle with copies of one picture, all of them sprites of one batch node
 * and so of one texture. InitControl runs the steps in the order they depend on each other: sizes
 * and type are stored, the grid is counted from them, the batch node is made with room for that
 * grid, and AddCell lays out the cells by type. Each layout places its cells through
 * CreateCellNode, which picks the source rectangle, counts the cell against kMaxCells and makes
 * either one sprite or nine. The setters just store values, so a change shows once the later steps
 * run again.
 */
#include "GameUI/ZorSpriteBatch.h"
#include <algorithm>
#include <cmath>
#include "engine/Factory.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "support/Assert.h"
#include "support/Log.h"

namespace {
// A count of whole cells in 16 bits; a NaN, negative or huge quotient gives 0 or the top.
uint16_t wholeCells(float extent, float cell) {
  // Written as a negation so that a NaN cell fails the test too. The extent loses its fraction
  // before the division: 100.9 over a cell of 30 becomes 100 / 30, so 3 whole cells.
  if (!(cell > 0)) return 0;
  float n = std::floor(std::trunc(extent) / cell);
  if (!(n > 0)) return 0;
  // The top is handled before the cast because converting a float that does not fit in uint16_t is
  // undefined behaviour.
  return n >= 65535.0f ? uint16_t(65535) : static_cast<uint16_t>(n);
}

// (extent - used) cut toward zero, halved toward zero.
float halfOfRest(float rest) { return static_cast<float>(static_cast<long>(std::trunc(rest)) / 2); }
}  // namespace

ZorSpriteBatch* ZorSpriteBatch::create(const eng::Size& size, const eng::Size& cellSize) {
  return eng::createWith<ZorSpriteBatch>(size, cellSize);
}

// The shared path of both picture factories. init gets empty sizes because InitControl stores the
// real ones. The new object's own reference is released here on failure and handed to the
// autorelease pool on success, so a caller that keeps the panel must retain it or add it to a
// parent.
static ZorSpriteBatch* makePanel(bool fromTexture, const eng::Size& size, uint8_t type, uint8_t kind,
                                 const char* name, const eng::Size& cellSize, const eng::Point& offset,
                                 const eng::Size& pieceSize, const eng::Rect& capInsets) {
  ZorSpriteBatch* p = new ZorSpriteBatch;
  if (!p->init(eng::Size(), eng::Size()) ||
      !p->InitControl(fromTexture, size, type, kind, name, cellSize, offset, pieceSize, capInsets)) {
    p->release();
    return nullptr;
  }
  return eng::autoreleased(p);
}

ZorSpriteBatch* ZorSpriteBatch::createWithSFrame(const eng::Size& size, uint8_t type, uint8_t kind, const char* frame,
                                                 const eng::Size& cellSize, const eng::Point& offset,
                                                 const eng::Size& pieceSize, const eng::Rect& capInsets) {
  return makePanel(false, size, type, kind, frame, cellSize, offset, pieceSize, capInsets);
}

ZorSpriteBatch* ZorSpriteBatch::createWithTexture(const eng::Size& size, uint8_t type, uint8_t kind, const char* file,
                                                  const eng::Size& cellSize, const eng::Point& offset,
                                                  const eng::Size& pieceSize, const eng::Rect& capInsets) {
  return makePanel(true, size, type, kind, file, cellSize, offset, pieceSize, capInsets);
}

// Balances the retain in CreateSpriteBatch. The batch node was added as a child and never retained
// here, so it needs no release.
ZorSpriteBatch::~ZorSpriteBatch() {
  if (m_frame) m_frame->release();
}

// Stores the sizes but makes no batch node, and without one CreateCellNode makes nothing. A panel
// started this way still needs SetTyped, CalculateSize, CreateSpriteBatch and AddCell, in that
// order.
bool ZorSpriteBatch::init(const eng::Size& size, const eng::Size& cellSize) {
  if (!CZorControl::init()) return false;
  setNodeSize(size, cellSize);
  return true;
}

bool ZorSpriteBatch::InitControl(bool fromTexture, const eng::Size& size, uint8_t type, uint8_t kind,
                                 const char* name, const eng::Size& cellSize, const eng::Point& offset,
                                 const eng::Size& pieceSize, const eng::Rect& capInsets) {
  PEL_ASSERT(name);
  PEL_ASSERT(size.width * size.height > 0);
  PEL_ASSERT(cellSize.width * cellSize.height > 0);
  // A cell of no width or height gives no grid: refused rather than divided by.
  if (!name || !(cellSize.width > 0) || !(cellSize.height > 0)) return false;
  setNodeSize(size, cellSize);
  SetTyped(type, kind, offset);
  CalculateSize();
  if (!CreateSpriteBatch(fromTexture, name)) return false;
  // The position is the origin, so a Pos panel gets its first picture at (0, 0); later AddCell
  // calls can put more copies elsewhere. List and Table ignore the position.
  AddCell(pieceSize, capInsets, eng::Point());
  return true;
}

void ZorSpriteBatch::setNodeSize(const eng::Size& size, const eng::Size& cellSize) {
  setContentSize(size);
  m_cellSize = cellSize;
}

void ZorSpriteBatch::SetTyped(uint8_t type, uint8_t kind, const eng::Point& offset) {
  m_type = type;
  m_kind = kind;
  m_offset = offset;
}

// Must follow setNodeSize and SetTyped, whose values it reads. A List or Table of 100 by 50 with
// cells of 30 by 20 gets 3 columns and 2 rows; the part that is left over is shared out as a
// margin by the layout.
void ZorSpriteBatch::CalculateSize() {
  if (m_type > ZorSpriteBatch_Table) {
    m_columns = m_rows = 65535;  // not applicable
    return;
  }
  m_columns = wholeCells(m_contentSize.width, m_cellSize.width);
  m_rows = wholeCells(m_contentSize.height, m_cellSize.height);
}

bool ZorSpriteBatch::CreateSpriteBatch(bool fromTexture, const char* name) {
  m_fromTexture = fromTexture;
  // An estimate of the sprites the layout will ask for: 10 by 4 List cells give 40, or 360 when
  // each is nine pieces. The bounds below keep it from 1 to 18432, nine sprites for each of the
  // 2048 cells, so the 65535 marks of a type without a grid cannot ask for a vast batch.
  unsigned capacity = m_type == ZorSpriteBatch_List  ? unsigned(m_columns) * m_rows
                      : m_type == ZorSpriteBatch_Pos ? 1u
                                                     : unsigned(m_columns) + m_rows;
  if (m_kind == ZorSpriteBatchChild_9Sprite) capacity *= 9;
  capacity = std::max(1u, std::min(capacity, kMaxCells * 9));
  // The old batch leaves before the new picture is looked up, so a name that is not found also
  // takes the old sprites off the panel.
  if (eng::SpriteBatchNode* old = m_batch) old->removeFromParent();
  eng::SpriteBatchNode* batch = nullptr;
  if (fromTexture) {
    batch = name && *name ? eng::SpriteBatchNode::create(name, capacity) : nullptr;
  } else {
    eng::SpriteFrame* frame = name && *name ? eng::SpriteFrameCache::shared()->spriteFrameByName(name) : nullptr;
    // Retained before the old frame is released: the cache may return the same frame again, and
    // releasing it first could destroy it.
    if (frame) frame->retain();
    if (m_frame) m_frame->release();
    m_frame = frame;
    if (frame) batch = eng::SpriteBatchNode::createWithTexture(frame->getTexture(), capacity);
  }
  if (!batch) {
    Dov::XLogError("ZorSpriteBatch: no picture \"%s\"", name ? name : "");
    return false;
  }
  addChild(batch, 1, kBatchTag);
  m_batch = batch;
  return true;
}

void ZorSpriteBatch::AddCell(const eng::Size& pieceSize, const eng::Rect& capInsets, const eng::Point& position) {
  switch (m_type) {
    case ZorSpriteBatch_List:
      CreateListCell(pieceSize, capInsets);
      break;
    case ZorSpriteBatch_Table:
      CreateTableCell(pieceSize, capInsets);
      break;
    case ZorSpriteBatch_Pos:
      CreateCellNode(m_kind, pieceSize, capInsets, position, false);
      break;
    default:
      break;
  }
}

// m_cells has three states: below the limit there is room, at the limit the first refusal is
// logged, and one above it (2049) refusals are silent. That last value is a mark rather than a
// count, and CreateTableCell reads it as the signal to stop.
bool ZorSpriteBatch::roomForCell() {
  if (m_cells < kMaxCells) return true;
  if (m_cells == kMaxCells) Dov::XLogError("ZorSpriteBatch: more than %u cells, the rest are left out", kMaxCells);
  m_cells = kMaxCells + 1;  // logged once
  return false;
}

// Returns the sprite for a plain cell. A nine-slice cell returns null even when it was made, so
// null alone does not mean failure. pieceSize, capInsets and vertical go to the nine-slice kind; a
// plain sprite shows the picture at its own size.
eng::Sprite* ZorSpriteBatch::CreateCellNode(uint8_t kind, const eng::Size& pieceSize, const eng::Rect& capInsets,
                                            const eng::Point& position, bool vertical) {
  if (!m_batch || !roomForCell()) return nullptr;
  eng::Texture2D* texture = m_batch->getTexture();
  eng::Rect picture(eng::Point(), texture->getContentSize());
  bool rotated = false;
  if (!m_fromTexture && m_frame) {
    picture = m_frame->getRect();
    rotated = m_frame->isRotated();
  }
  // Counted before anything is made, so a cell whose sprite cannot be created still uses up one
  // place of the limit.
  ++m_cells;
  if (kind == ZorSpriteBatchChild_9Sprite) {
    updateWithBatchNode(picture, rotated, capInsets, pieceSize, position, vertical);
    return nullptr;
  }
  eng::Sprite* sprite = eng::Sprite::createWithTexture(texture, picture, rotated);
  if (!sprite) return nullptr;
  sprite->ignoreAnchorPointForPosition(false);
  sprite->setAnchorPoint(eng::Point(0, 0));
  sprite->setPosition(position);
  m_batch->addChild(sprite);
  return sprite;
}

void ZorSpriteBatch::CreateListCell(const eng::Size& pieceSize, const eng::Rect& capInsets) {
  float cw = m_cellSize.width, ch = m_cellSize.height;
  int columns = m_columns, rows = m_rows;
  // Centres the block of pieces, not the block of cells. With width 100, cells of 30 and pieces of
  // 20 there are 3 columns: 100 - 60 - 20 leaves 20, so x0 is 10, the pieces start at 10, 40 and
  // 70, and the last ends at 90, which leaves 10 on the right as well.
  float x0 = halfOfRest(m_contentSize.width - cw * float(columns - 1) - pieceSize.width);
  float y0 = halfOfRest(m_contentSize.height - ch * float(rows - 1) - pieceSize.height);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      // Leaves both loops at the limit instead of being refused cell by cell, as the counts can
      // reach 65535 each way. roomForCell is called for its log entry.
      if (m_cells >= kMaxCells) {
        roomForCell();
        return;
      }
      CreateCellNode(m_kind, pieceSize, capInsets, eng::Point(x0 + float(c) * cw, y0 + float(r) * ch), false);
    }
}

void ZorSpriteBatch::CreateTableCell(const eng::Size& pieceSize, const eng::Rect& capInsets) {
  float W = m_contentSize.width, H = m_contentSize.height;
  float cw = m_cellSize.width, ch = m_cellSize.height;
  // One set of lines along an axis: start, pitch, inset, and where each line goes.
  auto lines = [&](int count, float start, float pitch, float inset, eng::Size piece, bool vertical) {
    int n = count + 1;
    float at = start;
    for (int j = 0; j < n; ++j) {
      if (inset < 0 && (j == 0 || j == n - 1)) continue;
      if (j == 0) {
        at += inset;
      } else {
        at += pitch;
        if (j == n - 1) at -= inset;
      }
      eng::Point p = vertical ? eng::Point(0, at) : eng::Point(at, 0);
      if (!CreateCellNode(m_kind, piece, capInsets, p, vertical) && m_cells > kMaxCells) return;
    }
  };
  float mx = halfOfRest(W - cw * m_columns);
  float my = halfOfRest(H - ch * m_rows);
  lines(m_columns, mx, cw, m_offset.x, eng::Size(pieceSize.width, H), false);
  // The piece's height is the control's width here: a row line is described as an upright strip of
  // that length, and the vertical flag has the nine-slice code turn it a quarter.
  lines(m_rows, my, ch, m_offset.y, eng::Size(pieceSize.width, W), true);
}

bool ZorSpriteBatch::updateWithBatchNode(const eng::Rect& F, bool rotated, const eng::Rect& I, const eng::Size& P,
                                         const eng::Point& p, bool vertical) {
  const float X = F.origin.x, Y = F.origin.y, Fw = F.size.width, Fh = F.size.height;
  // Empty insets make the whole picture the centre. All four margins are then 0 and the picture is
  // stretched as one piece.
  eng::Rect A = I == eng::Rect::zero() ? F : eng::Rect(X + I.origin.x, Y + I.origin.y, I.size.width, I.size.height);
  const float ax = A.origin.x, ay = A.origin.y, aw = A.size.width, ah = A.size.height;
  const float L = ax - X, T = ay - Y, Rw = Fw - (L + aw), Bh = Fh - (T + ah);

  enum { Centre, Top, Left, Right, Bottom, TopRight, TopLeft, BottomRight, BottomLeft, Pieces };
  struct Piece {
    int z;
    eng::Rect upright, turned;
  };
  // Each piece carries its draw order and two source rectangles, one for a picture stored upright
  // and one for a picture stored turned. The order puts the corners over the edges and the edges
  // over the centre. The rows must stay in the order of the enum, which indexes them.
  const Piece pieces[Pieces] = {
      {0, {ax, ay, aw, ah}, {ax, ay, aw, ah}},
      {1, {ax, Y, aw, T}, {ax + ah, ay, aw, Fh - ah - L}},
      {1, {X, ay, L, ah}, {ax, Y, T, ah}},
      {1, {ax + aw, ay, Rw, ah}, {ax, ay + aw, Fw - T - aw, ah}},
      {1, {ax, ay + ah, aw, Bh}, {X, ay, aw, L}},
      {2, {ax + aw, Y, Rw, T}, {ax + ah, ay + aw, Fw - T - aw, Fh - ah - L}},
      {2, {X, Y, L, T}, {ax + ah, Y, T, Fh - ah - L}},
      {2, {ax + aw, ay + ah, Rw, Bh}, {X, ay + aw, Fw - T - aw, L}},
      {2, {X, ay + ah, L, Bh}, {X, Y, T, L}},
  };
  eng::Texture2D* texture = m_batch->getTexture();
  eng::Sprite* s[Pieces];
  // All nine sprites are made before the first is added, so a failure here leaves the batch as it
  // was.
  for (int i = 0; i < Pieces; ++i) {
    s[i] = eng::Sprite::createWithTexture(texture, rotated ? pieces[i].turned : pieces[i].upright, rotated);
    if (!s[i]) return false;
  }
  auto w = [&](int i) { return s[i]->getContentSize().width; };
  auto h = [&](int i) { return s[i]->getContentSize().height; };
  // A centre without width or height has nothing to stretch: it stays flat.
  float sx = w(Centre) > 0 ? (P.width - w(TopLeft) - w(TopRight)) / w(Centre) : 0;
  float sy = h(Centre) > 0 ? (P.height - h(TopLeft) - h(BottomRight)) / h(Centre) : 0;
  // The corners are never scaled, and each edge is scaled along its own length. For a piece 100
  // wide with corners of 10 and a centre of 20, sx is (100 - 20) / 20 = 4. P has to be at least as
  // large as the corners together, or the scale turns negative.
  s[Centre]->setScaleX(sx);
  s[Centre]->setScaleY(sy);
  s[Left]->setScaleY(sy);
  s[Right]->setScaleY(sy);
  s[Top]->setScaleX(sx);
  s[Bottom]->setScaleX(sx);

  // The centre's size after scaling, which gives the offsets of the pieces beyond it. In the
  // example above CW is 80, so the right-hand pieces start at 10 + 80 = 90.
  const float lw = w(BottomLeft), bh = h(BottomLeft), CW = w(Centre) * sx, CH = h(Centre) * sy;
  eng::Point at[Pieces];
  if (!vertical) {
    at[BottomLeft] = {0, 0};
    at[Bottom] = {lw, 0};
    at[BottomRight] = {lw + CW, 0};
    at[Left] = {0, bh};
    at[Centre] = {lw, bh};
    at[Right] = {lw + CW, bh};
    at[TopLeft] = {0, bh + CH};
    at[Top] = {lw, bh + CH};
    at[TopRight] = {lw + CW, bh + CH};
  } else {
    at[BottomLeft] = {0, lw + CW};
    at[Bottom] = {0, lw};
    at[BottomRight] = {0, 0};
    at[Left] = {bh, lw + CW};
    at[Centre] = {bh, lw};
    at[Right] = {bh, 0};
    at[TopLeft] = {bh + CH, lw + CW};
    at[Top] = {bh + CH, lw};
    at[TopRight] = {bh + CH, 0};
  }
  for (int i = 0; i < Pieces; ++i) {
    // With the anchor at the bottom-left corner, the offsets in at[] place that corner, and a
    // quarter turn pivots about it.
    s[i]->ignoreAnchorPointForPosition(false);
    s[i]->setAnchorPoint(eng::Point(0, 0));
    s[i]->setPosition(p + at[i]);
    if (vertical) s[i]->setRotation(90);
    m_batch->addChild(s[i], pieces[i].z, i);
  }
  return true;
}

void ZorSpriteBatch::draw() {
  CZorControl::draw();
  if (m_showBound) drawBounds(m_contentSize, eng::Color4B(255, 255, 255, 255));
}
