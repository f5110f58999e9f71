// The tiled panel: cell geometry of the three layouts, the nine pieces of a stretched cell
// read back from the screen, and the refusals that keep hostile sizes harmless.
#include <gtest/gtest.h>
#include <vector>
#include "GameUI/ZorSpriteBatch.h"
#include "engine/MessageBox.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "fixtures/RenderFixture.h"

using enginetest::Frame;
using enginetest::texelTexture;
using eng::Color4B;
using eng::Point;
using eng::Rect;
using eng::Size;

namespace {

// A 12 x 12 picture of nine 4 x 4 blocks, row by row from the top.
const Color4B kBlocks[9] = {Color4B(255, 0, 0, 255),   Color4B(0, 255, 0, 255),   Color4B(255, 255, 0, 255),
                            Color4B(0, 255, 255, 255), Color4B(255, 255, 255, 255), Color4B(255, 0, 255, 255),
                            Color4B(128, 0, 0, 255),   Color4B(0, 128, 0, 255),   Color4B(0, 0, 0, 255)};

class ZorSpriteBatchTest : public enginetest::RenderTest {
protected:
  ZorSpriteBatchTest() : RenderTest(240, 120) {}
  void SetUp() override {
    RenderTest::SetUp();
    std::vector<Color4B> texels(144);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) texels[y * 12 + x] = kBlocks[(y / 4) * 3 + x / 4];
    eng::Texture2D* t = texelTexture(12, 12, texels);
    eng::TextureCache::shared()->addTexture(t, "Pic/blocks.png");
    eng::SpriteFrameCache::shared()->addSpriteFrame(eng::SpriteFrame::createWithTexture(t, Rect(0, 0, 12, 12)),
                                                    "blocks");
    // The same picture stored a quarter turn clockwise in a sheet.
    std::vector<Color4B> turned(144);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) turned[y * 12 + x] = texels[(11 - x) * 12 + y];
    eng::SpriteFrameCache::shared()->addSpriteFrame(
        eng::SpriteFrame::createWithTexture(texelTexture(12, 12, turned), Rect(0, 0, 12, 12), true, Point(),
                                            Size(12, 12)),
        "blocks-turned");
    eng::clearMessageBoxes();
  }
  void TearDown() override {
    eng::SpriteFrameCache::purgeSharedSpriteFrameCache();
    eng::TextureCache::purgeSharedTextureCache();
    RenderTest::TearDown();
  }
  static std::vector<eng::Sprite*> cells(ZorSpriteBatch* panel) {
    std::vector<eng::Sprite*> out;
    for (eng::Node* n : panel->getBatchNode()->getChildren()) out.push_back(static_cast<eng::Sprite*>(n));
    return out;
  }
  static std::vector<Point> positions(ZorSpriteBatch* panel) {
    std::vector<Point> out;
    for (eng::Sprite* s : cells(panel)) out.push_back(s->getPosition());
    return out;
  }
};

TEST_F(ZorSpriteBatchTest, ListCentresItsGrid) {
  ZorSpriteBatch* p = ZorSpriteBatch::createWithTexture(Size(200, 100), ZorSpriteBatch_List, ZorSpriteBatchChild_Nor,
                                                        "Pic/blocks.png", Size(64, 32), Point(-1, -1), Size(64, 32));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getColumns(), 3);
  EXPECT_EQ(p->getRows(), 3);
  EXPECT_EQ(p->getBatchNode()->getZOrder(), 1);
  EXPECT_EQ(p->getChildByTag(1), p->getBatchNode());
  std::vector<Point> want;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) want.push_back(Point(4 + 64 * c, 2 + 32 * r));
  EXPECT_EQ(positions(p), want);
  EXPECT_EQ(cells(p)[0]->getTextureRect(), Rect(0, 0, 12, 12));
}

TEST_F(ZorSpriteBatchTest, TableLinesWithAndWithoutOuterLines) {
  struct Case {
    const char* name;
    Point offset;
    std::vector<Point> lines;  // vertical lines, then horizontal ones
  };
  // 200 x 100 in 64 x 32 cells: 3 by 3, margins mx 4 and my 2.
  const Case cases[] = {
      {"inner only", {-1, -1}, {{68, 0}, {132, 0}, {0, 34}, {0, 66}}},
      {"outer at the margin", {0, 0}, {{4, 0}, {68, 0}, {132, 0}, {196, 0}, {0, 2}, {0, 34}, {0, 66}, {0, 98}}},
      {"outer inset", {3, 1}, {{7, 0}, {71, 0}, {135, 0}, {196, 0}, {0, 3}, {0, 35}, {0, 67}, {0, 98}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ZorSpriteBatch* p = ZorSpriteBatch::createWithTexture(Size(200, 100), ZorSpriteBatch_Table,
                                                          ZorSpriteBatchChild_Nor, "Pic/blocks.png", Size(64, 32),
                                                          k.offset);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(positions(p), k.lines);
  }
}

TEST_F(ZorSpriteBatchTest, StepByStepBuilds) {
  // Pos: one cell per AddCell, where it is asked for.
  ZorSpriteBatch* pos = ZorSpriteBatch::create(Size(100, 100), Size(10, 10));
  pos->SetTyped(ZorSpriteBatch_Pos, ZorSpriteBatchChild_Nor);
  pos->CalculateSize();
  EXPECT_EQ(pos->getColumns(), 65535);
  ASSERT_TRUE(pos->CreateSpriteBatch(false, "blocks"));
  pos->AddCell(Size(), Rect(), Point(5, 6));
  EXPECT_EQ(positions(pos), std::vector<Point>{Point(5, 6)});
  pos->AddCell(Size(), Rect(), Point(50, 60));
  EXPECT_EQ(positions(pos), (std::vector<Point>{Point(5, 6), Point(50, 60)}));

  // Without CalculateSize: no List cells; one Table line each way through the centre.
  ZorSpriteBatch* list = ZorSpriteBatch::create(Size(100, 60), Size(10, 10));
  ASSERT_TRUE(list->CreateSpriteBatch(true, "Pic/blocks.png"));
  list->AddCell();
  EXPECT_TRUE(cells(list).empty());
  list->SetTyped(ZorSpriteBatch_Table, ZorSpriteBatchChild_Nor, Point(2, 3));
  list->AddCell();
  EXPECT_EQ(positions(list), (std::vector<Point>{Point(52, 0), Point(0, 33)}));
}

TEST_F(ZorSpriteBatchTest, MissingPicturesAndBadCellSizesAreRefused) {
  struct Case {
    const char* name;
    bool texture;
    const char* picture;
    Size cell;
  };
  const Case cases[] = {
      {"unknown frame", false, "nothing", {10, 10}},
      {"unknown texture", true, "Pic/none.png", {10, 10}},
      {"no name", false, nullptr, {10, 10}},
      {"zero cell width", false, "blocks", {0, 10}},
      {"negative cell height", true, "Pic/blocks.png", {10, -4}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto make = k.texture ? &ZorSpriteBatch::createWithTexture : &ZorSpriteBatch::createWithSFrame;
    EXPECT_EQ(make(Size(100, 100), ZorSpriteBatch_List, ZorSpriteBatchChild_Nor, k.picture, k.cell, Point(-1, -1),
                   Size(), Rect()),
              nullptr);
  }
  EXPECT_FALSE(eng::shownMessageBoxes().empty());  // the bad names and sizes were reported
  // Built step by step, a zero cell gives no grid instead of a division by zero.
  ZorSpriteBatch* p = ZorSpriteBatch::create(Size(100, 100), Size(0, 0));
  p->CalculateSize();
  EXPECT_EQ(p->getColumns(), 0);
  EXPECT_EQ(p->getRows(), 0);
}

TEST_F(ZorSpriteBatchTest, CellCountIsCapped) {
  ZorSpriteBatch* p = ZorSpriteBatch::createWithSFrame(Size(4000, 4000), ZorSpriteBatch_List, ZorSpriteBatchChild_Nor,
                                                       "blocks", Size(1, 1));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(cells(p).size(), ZorSpriteBatch::kMaxCells);
  p->AddCell();
  EXPECT_EQ(cells(p).size(), ZorSpriteBatch::kMaxCells);
}

// The nine pieces of a 40 x 30 cell at (10, 10) from the 12 x 12 picture with 4-point caps:
// corners unscaled, edges stretched along one axis, the centre along both.
TEST_F(ZorSpriteBatchTest, NineSliceCellReadBack) {
  for (const char* frame : {"blocks", "blocks-turned"}) {
    SCOPED_TRACE(frame);
    ZorSpriteBatch* p = ZorSpriteBatch::create(Size(60, 50), Size(10, 10));
    p->SetTyped(ZorSpriteBatch_Pos, ZorSpriteBatchChild_9Sprite);
    p->CalculateSize();
    ASSERT_TRUE(p->CreateSpriteBatch(false, frame));
    p->AddCell(Size(40, 30), Rect(4, 4, 4, 4), Point(10, 10));
    ASSERT_EQ(cells(p).size(), 9u);
    scene->addChild(p);
    Frame f = render();
    struct Probe {
      int x, y, block;
    } probes[] = {
        {11, 38, 0}, {30, 38, 1}, {48, 38, 2},  // top row
        {11, 25, 3}, {30, 25, 4}, {48, 25, 5},  // middle
        {11, 11, 6}, {30, 11, 7}, {48, 11, 8},  // bottom
    };
    for (const Probe& q : probes) {
      SCOPED_TRACE(testing::Message() << q.x << "," << q.y);
      const Color4B& c = kBlocks[q.block];
      EXPECT_PIXEL(f, q.x, q.y, c.r, c.g, c.b);
    }
    EXPECT_PIXEL(f, 51, 25, 0, 0, 255);  // nothing past the cell
    EXPECT_PIXEL(f, 30, 41, 0, 0, 255);
    p->removeFromParent();
  }
}

TEST_F(ZorSpriteBatchTest, ZeroInsetsStretchTheWholePicture) {
  ZorSpriteBatch* p = ZorSpriteBatch::createWithSFrame(Size(60, 60), ZorSpriteBatch_Pos, ZorSpriteBatchChild_9Sprite,
                                                       "blocks", Size(10, 10), Point(-1, -1), Size(48, 24));
  ASSERT_NE(p, nullptr);
  eng::Node* centre = p->getBatchNode()->getChildByTag(0);
  ASSERT_NE(centre, nullptr);
  EXPECT_EQ(centre->getContentSize(), Size(12, 12));
  EXPECT_FLOAT_EQ(centre->getScaleX(), 4);
  EXPECT_FLOAT_EQ(centre->getScaleY(), 2);
  for (int tag = 1; tag < 9; ++tag) {
    const Size& s = p->getBatchNode()->getChildByTag(tag)->getContentSize();
    EXPECT_EQ(s.width * s.height, 0) << "border " << tag;
  }
  scene->addChild(p);
  Frame f = render();
  EXPECT_PIXEL(f, 1, 23, 255, 0, 0);   // the picture's top-left block, stretched 4 x 2
  EXPECT_PIXEL(f, 46, 1, 0, 0, 0);     // its bottom-right block
  EXPECT_PIXEL(f, 49, 10, 0, 0, 255);  // nothing past the piece size
}

// The table's vertical lines: pieces turned a quarter clockwise, laid along y.
TEST_F(ZorSpriteBatchTest, VerticalNineSliceLine) {
  ZorSpriteBatch* p = ZorSpriteBatch::createWithSFrame(Size(100, 40), ZorSpriteBatch_Table,
                                                       ZorSpriteBatchChild_9Sprite, "blocks", Size(200, 200),
                                                       Point(0, 0), Size(12, 12), Rect(4, 4, 4, 4));
  ASSERT_NE(p, nullptr);
  // No whole cell: one vertical line at x (100 / 2) and one horizontal line at y 20.
  ASSERT_EQ(cells(p).size(), 18u);
  int turned = 0;
  for (eng::Sprite* s : cells(p)) turned += s->getRotation() == 90;
  EXPECT_EQ(turned, 9);
}

// Some pixel of the 3 x 3 square round (x, y) has the colour: a one-pixel line drawn
// through that point, whichever row or column the rasteriser gave it.
bool lineThrough(const Frame& f, int x, int y, enginetest::Rgba colour) {
  return f.countDiffering(x - 1, y - 1, x + 2, y + 2, colour, 2) < 9;
}

TEST_F(ZorSpriteBatchTest, DebugOutlines) {
  // The panel's own outline (white) and the control kit's debug bounds (yellow), round
  // (10, 10)-(110, 60).
  ZorSpriteBatch* p = ZorSpriteBatch::createWithTexture(Size(100, 50), ZorSpriteBatch_List,
                                                        ZorSpriteBatchChild_Nor, "Pic/blocks.png", Size(200, 200));
  ASSERT_NE(p, nullptr);
  p->setPosition(10, 10);
  scene->addChild(p);
  const enginetest::Rgba white{255, 255, 255, -1}, yellow{255, 255, 0, -1};
  Frame plain = render();
  EXPECT_FALSE(lineThrough(plain, 60, 10, white));
  p->setShowBound(true);
  Frame outlined = render();
  for (Point at : {Point(60, 10), Point(10, 30), Point(110, 30), Point(60, 60)})
    EXPECT_TRUE(lineThrough(outlined, int(at.x), int(at.y), white)) << at.x << "," << at.y;
  EXPECT_PIXEL(outlined, 60, 30, 0, 0, 255);
  p->setShowBound(false);
  p->setDebugBounds(true);
  Frame debug = render();
  EXPECT_TRUE(lineThrough(debug, 60, 10, yellow));
  EXPECT_TRUE(lineThrough(debug, 110, 30, yellow));
  EXPECT_FALSE(lineThrough(debug, 60, 10, white));
}

}  // namespace
