// A symmetric picture joined from mirrored copies of one sprite frame: two side by side (the
// right one mirrored), two one above the other (the lower one mirrored) or four in a square,
// each mirrored towards its corner. The copies are sprites of one batch node.
#pragma once
#include <cstdint>
#include "GameUI/ChildLink.h"
#include "GameUI/ZorControl.h"

namespace eng {
class SpriteBatchNode;
class SpriteFrame;
}  // namespace eng

enum { ZorSpriteType2H = 0, ZorSpriteType2V = 1, ZorSpriteType4 = 2, ZorSpriteType9 = 3 };

class ZorSpriteJoint : public CZorControl {
public:
  static constexpr int kBatchTag = 1;

  // Null for a null or unknown frame name.
  static ZorSpriteJoint* create(uint8_t type, const char* frame, const eng::Size& size = eng::Size(),
                                const eng::Rect& capInsets = eng::Rect());
  ~ZorSpriteJoint() override;
  using CZorControl::InitControl;
  virtual bool InitControl(uint8_t type, const char* frame, const eng::Size& size, const eng::Rect& capInsets);

  unsigned CalculateCellCount(const eng::Size& size, const eng::Rect& capInsets);
  bool CreateSpriteBatch(const char* frame, uint16_t capacity);
  void CreateMirrorNode();
  // The nine-part arrangement draws nothing yet.
  void Create9Node(const eng::Size& size, const eng::Rect& capInsets) {
    (void)size;
    (void)capInsets;
  }
  void setShowBound(bool show) { m_showBound = show; }

  eng::SpriteBatchNode* getBatchNode() const { return m_batch; }
  uint8_t getRows() const { return m_rows; }
  uint8_t getColumns() const { return m_columns; }

  void draw() override;

private:
  zorui::ChildLink<eng::SpriteBatchNode> m_batch{this};
  eng::SpriteFrame* m_frame = nullptr;      // kept
  uint8_t m_type = ZorSpriteType2H;
  uint8_t m_rows = 1;
  uint8_t m_columns = 1;
  bool m_showBound = false;
};
