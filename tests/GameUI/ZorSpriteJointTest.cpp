// The mirrored joint: each arrangement read back from the screen, and its sizes.
#include <gtest/gtest.h>
#include <vector>
#include "GameUI/ZorSpriteJoint.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "fixtures/RenderFixture.h"

using enginetest::Frame;
using enginetest::texelTexture;
using eng::Color4B;
using eng::Point;
using eng::Rect;
using eng::Size;

namespace {

const Color4B R(255, 0, 0, 255), G(0, 255, 0, 255), Y(255, 255, 0, 255), W(255, 255, 255, 255);

// Registers a four-colour picture whose quarters all differ, so a flip along either axis changes
// the colours read back from the screen.
class ZorSpriteJointTest : public enginetest::RenderTest {
protected:
  ZorSpriteJointTest() : RenderTest(64, 48) {}
  void SetUp() override {
    RenderTest::SetUp();
    // 10 x 16 in four 5 x 8 blocks: red and green on top, yellow and white below.
    std::vector<Color4B> texels(160);
    // Texel rows count from the top while screen y counts upwards: the red and green rows, y 0 to
    // 7 here, appear at screen y 8 to 15 of a 16-high joint.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 10; ++x) texels[y * 10 + x] = y < 8 ? (x < 5 ? R : G) : (x < 5 ? Y : W);
    eng::Texture2D* t = texelTexture(10, 16, texels);
    eng::SpriteFrameCache::shared()->addSpriteFrame(eng::SpriteFrame::createWithTexture(t, Rect(0, 0, 10, 16)),
                                                    "quarters");
    // A frame over part of the same texture with fractional sides, for the rounding check.
    eng::SpriteFrameCache::shared()->addSpriteFrame(eng::SpriteFrame::createWithTexture(t, Rect(0, 0, 5.5f, 7.7f)),
                                                    "fraction");
  }
  // The frame cache is shared by the whole process, so frames left in it would be found by later
  // tests.
  void TearDown() override {
    eng::SpriteFrameCache::purgeSharedSpriteFrameCache();
    RenderTest::TearDown();
  }
};

// Each copy is flipped so that equal colours meet at the seam. Side by side, the top row reads R G
// and then G R; one above the other, the lower copy is upside down, so Y W meets Y W in the middle
// and R G ends at the bottom.
TEST_F(ZorSpriteJointTest, ArrangementsMirrorTowardsTheirCorners) {
  struct Row {
    int y;
    std::vector<Color4B> colours;  // at x 2, 7, 12, 17 (as far as the joint reaches)
  };
  struct Case {
    const char* name;
    uint8_t type;
    Size size;
    std::vector<Row> rows;
  };
  const Case cases[] = {
      {"two side by side", ZorSpriteType2H, {20, 16}, {{12, {R, G, G, R}}, {4, {Y, W, W, Y}}}},
      {"two one above the other", ZorSpriteType2V, {10, 32},
       {{28, {R, G}}, {20, {Y, W}}, {12, {Y, W}}, {4, {R, G}}}},
      {"four", ZorSpriteType4, {20, 32},
       {{28, {R, G, G, R}}, {20, {Y, W, W, Y}}, {12, {Y, W, W, Y}}, {4, {R, G, G, R}}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The size of 99 x 99 and the insets have no effect on these arrangements: the content size
    // follows from the 10 x 16 frame, doubled along each mirrored axis.
    ZorSpriteJoint* j = ZorSpriteJoint::create(k.type, "quarters", Size(99, 99), Rect(1, 1, 1, 1));
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->getContentSize(), k.size);
    scene->addChild(j);
    Frame f = render();
    for (const Row& row : k.rows)
      for (size_t i = 0; i < row.colours.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "row " << row.y << " column " << i);
        // Blocks are 5 wide and 8 high, so x 2, 7, 12, 17 and y 4, 12, 20, 28 fall well inside
        // them, away from the edges.
        EXPECT_PIXEL(f, 2 + 5 * int(i), row.y, row.colours[i].r, row.colours[i].g, row.colours[i].b);
      }
    // One pixel past the right edge shows the blue clear colour, so nothing is drawn beyond the
    // reported size.
    EXPECT_PIXEL(f, int(k.size.width) + 1, 2, 0, 0, 255);
    // Takes the joint away before the next case draws at the same place.
    j->removeFromParent();
  }
}

TEST_F(ZorSpriteJointTest, SizesAndOddArrangements) {
  // A fractional frame gives a whole content size.
  ZorSpriteJoint* frac = ZorSpriteJoint::create(ZorSpriteType4, "fraction");
  ASSERT_NE(frac, nullptr);
  // Doubling comes before the fraction is dropped: 5.5 * 2 = 11 and 7.7 * 2 = 15.4, which becomes
  // 15.
  EXPECT_EQ(frac->getContentSize(), Size(11, 15));
  // An unknown arrangement: one unmirrored copy at the top-left.
  ZorSpriteJoint* odd = ZorSpriteJoint::create(7, "quarters");
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->getContentSize(), Size(10, 16));
  ASSERT_EQ(odd->getBatchNode()->getChildrenCount(), 1u);
  auto* copy = static_cast<eng::Sprite*>(odd->getBatchNode()->getChildren()[0]);
  // Anchor (0, 1) at y 16 hangs the copy from the top-left corner, so it fills the content size
  // exactly.
  EXPECT_EQ(copy->getAnchorPoint(), Point(0, 1));
  EXPECT_EQ(copy->getPosition(), Point(0, 16));
  EXPECT_FALSE(copy->isFlipX() || copy->isFlipY());
  // Nine parts: the batch and nothing in it.
  ZorSpriteJoint* nine = ZorSpriteJoint::create(ZorSpriteType9, "quarters", Size(40, 40));
  ASSERT_NE(nine, nullptr);
  EXPECT_EQ(nine->getBatchNode()->getChildrenCount(), 0u);
  EXPECT_EQ(nine->getRows(), 3);
  // No frame, no joint.
  EXPECT_EQ(ZorSpriteJoint::create(ZorSpriteType2H, nullptr), nullptr);
  // A null name and an unregistered one both give nullptr instead of an empty joint.
  EXPECT_EQ(ZorSpriteJoint::create(ZorSpriteType2H, "missing"), nullptr);
}

}  // namespace
