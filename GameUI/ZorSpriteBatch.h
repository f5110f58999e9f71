// A control that fills its rectangle with copies of one picture (a whole texture file or one
// sprite frame), all sprites of a single batch node: a grid of equal cells (List), the lines
// of a grid (Table) or one picture at a position (Pos). A cell is a plain sprite or a
// nine-slice picture whose nine pieces are sprites of the same batch.
//
// Cell sizes of zero or below are refused (they would divide by zero), and a panel holds at
// most kMaxCells cells, so a huge rectangle from a screen file cannot make millions of sprites.
#pragma once
#include <cstdint>
#include "GameUI/ChildLink.h"
#include "GameUI/ZorControl.h"

namespace eng {
class Sprite;
class SpriteBatchNode;
class SpriteFrame;
}  // namespace eng

enum { ZorSpriteBatch_List = 0, ZorSpriteBatch_Table = 1, ZorSpriteBatch_Pos = 2, ZorSpriteBatch_MAX = 3 };
enum { ZorSpriteBatchChild_Nor = 0, ZorSpriteBatchChild_9Sprite = 1, ZorSpriteBatchChild_MAX = 2 };

class ZorSpriteBatch : public CZorControl {
public:
  static constexpr unsigned kMaxCells = 2048;
  static constexpr int kBatchTag = 1;

  static ZorSpriteBatch* create(const eng::Size& size, const eng::Size& cellSize);
  static ZorSpriteBatch* createWithSFrame(const eng::Size& size, uint8_t type, uint8_t kind, const char* frame,
                                          const eng::Size& cellSize, const eng::Point& offset = eng::Point(-1, -1),
                                          const eng::Size& pieceSize = eng::Size(),
                                          const eng::Rect& capInsets = eng::Rect());
  static ZorSpriteBatch* createWithTexture(const eng::Size& size, uint8_t type, uint8_t kind, const char* file,
                                           const eng::Size& cellSize, const eng::Point& offset = eng::Point(-1, -1),
                                           const eng::Size& pieceSize = eng::Size(),
                                           const eng::Rect& capInsets = eng::Rect());
  ~ZorSpriteBatch() override;
  bool init(const eng::Size& size, const eng::Size& cellSize);
  using CZorControl::InitControl;
  virtual bool InitControl(bool fromTexture, const eng::Size& size, uint8_t type, uint8_t kind, const char* name,
                           const eng::Size& cellSize, const eng::Point& offset, const eng::Size& pieceSize,
                           const eng::Rect& capInsets);

  void setNodeSize(const eng::Size& size, const eng::Size& cellSize);
  void SetTyped(uint8_t type, uint8_t kind, const eng::Point& offset = eng::Point(-1, -1));
  void CalculateSize();
  // False when the texture or frame is not there.
  bool CreateSpriteBatch(bool fromTexture, const char* name);
  void AddCell(const eng::Size& pieceSize = eng::Size(), const eng::Rect& capInsets = eng::Rect(),
               const eng::Point& position = eng::Point());
  eng::Sprite* CreateCellNode(uint8_t kind, const eng::Size& pieceSize, const eng::Rect& capInsets,
                              const eng::Point& position, bool vertical);
  void CreateListCell(const eng::Size& pieceSize, const eng::Rect& capInsets);
  void CreateTableCell(const eng::Size& pieceSize, const eng::Rect& capInsets);
  bool updateWithBatchNode(const eng::Rect& picture, bool rotated, const eng::Rect& capInsets,
                           const eng::Size& pieceSize, const eng::Point& position, bool vertical);
  void setShowBound(bool show) { m_showBound = show; }

  eng::SpriteBatchNode* getBatchNode() const { return m_batch; }
  uint16_t getColumns() const { return m_columns; }
  uint16_t getRows() const { return m_rows; }
  unsigned getCellCount() const { return m_cells; }

  void draw() override;

private:
  bool roomForCell();

  zorui::ChildLink<eng::SpriteBatchNode> m_batch{this};
  eng::SpriteFrame* m_frame = nullptr;      // kept
  bool m_fromTexture = true;
  uint8_t m_type = ZorSpriteBatch_List;
  uint8_t m_kind = ZorSpriteBatchChild_Nor;
  eng::Size m_cellSize;
  uint16_t m_columns = 0;
  uint16_t m_rows = 0;
  bool m_showBound = false;
  eng::Point m_offset{-1, -1};
  unsigned m_cells = 0;
};
