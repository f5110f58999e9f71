/*
 * Renders a progress bar with its background square on an 80 x 60 surface and reads single pixels
 * back to see which sprite lies on top and how much of the bar is filled. The fixture builds bar
 * and square from plain coloured textures, so each expected pixel follows from geometry. The last
 * test draws nothing: it checks creation from frame names and the null results for a missing bar.
 */
#include <gtest/gtest.h>
#include "GameUI/ProgressBar.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "fixtures/RenderFixture.h"

using enginetest::texelTexture;
using eng::Color4B;
using eng::Point;

namespace {

// A white 40 x 20 bar centred at (40, 30) over (or under) a red 20 x 20 square.
class ProgressBarTest : public enginetest::RenderTest {
protected:
  ProgressBarTest() : RenderTest(80, 60) {}
  void TearDown() override {
    // The frame and texture caches are shared across tests, so they are emptied here; "bar.png"
    // would otherwise still be registered for the next one.
    eng::SpriteFrameCache::purgeSharedSpriteFrameCache();
    eng::TextureCache::purgeSharedTextureCache();
    RenderTest::TearDown();
  }
  static eng::Sprite* block(int w, int h, Color4B c) {
    return eng::Sprite::createWithTexture(texelTexture(w, h, std::vector<Color4B>(w * h, c)));
  }
  CProgressBar* bar(bool backgroundBelow) {
    CProgressBar* b =
        CProgressBar::create(block(40, 20, Color4B(255, 255, 255, 255)), block(20, 20, Color4B(255, 0, 0, 255)),
                             backgroundBelow);
    b->setPosition(40, 30);
    scene->addChild(b);
    return b;
  }
};

TEST_F(ProgressBarTest, BackgroundBelowOrAsAFrameInFront) {
  struct Row {
    bool below;
    int centreGreen;  // white bar on top: 255; red frame on top: 0
  } rows[] = {{true, 255}, {false, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.below);
    CProgressBar* b = bar(row.below);
    b->setType(1);
    b->setPercentage(100);
    enginetest::Frame f = render();
    // Red is 255 for both white and red, so green and blue tell which sprite is in front.
    EXPECT_PIXEL(f, 40, 30, 255, row.centreGreen, row.centreGreen);
    EXPECT_PIXEL(f, 22, 30, 255, 255, 255);  // the bar beside the square
    // The bar leaves the stage before the next row, or both bars would be drawn at the same spot.
    b->removeFromParent();
  }
}

TEST_F(ProgressBarTest, PassesTheBarSettingsToTheTimer) {
  CProgressBar* b = bar(true);
  b->setType(1);
  b->setMidpoint(Point(0, 0.5f));
  b->setBarChangeRate(Point(1, 0));
  // The bar spans x 20 to 60, so 25 percent from the left edge fills 20 to 30. The pixel at 22 is
  // inside that, and 55 is past both the fill and the red square, which ends at 50.
  b->setPercentage(25);
  EXPECT_EQ(b->getMidpoint(), Point(0, 0.5f));
  EXPECT_EQ(b->getBarChangeRate(), Point(1, 0));
  enginetest::Frame f = render();
  EXPECT_PIXEL(f, 22, 30, 255, 255, 255);  // the first quarter is filled
  EXPECT_PIXEL(f, 55, 30, 0, 0, 255);      // the clear colour: the empty end of the bar
  b->setReverseProgress(true);
  EXPECT_TRUE(b->getTimer()->isReverseDirection());
}

TEST_F(ProgressBarTest, FrameNamesAndMissingBar) {
  eng::SpriteFrameCache::shared()->addSpriteFrame(
      eng::SpriteFrame::createWithTexture(texelTexture(4, 2, std::vector<Color4B>(8, Color4B(0, 255, 0, 255))),
                                          eng::Rect(0, 0, 4, 2)),
      "bar.png");
  CProgressBar* b = CProgressBar::create("bar.png", "", false);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->getChildrenCount(), 1u);  // no background for an empty name
  EXPECT_EQ(b->getTimer()->getSprite()->getContentSize(), eng::Size(4, 2));
  EXPECT_EQ(CProgressBar::create("missing.png", "bar.png", true), nullptr);
  // The cast picks the sprite overload, as a bare nullptr could also stand for a name.
  EXPECT_EQ(CProgressBar::create(static_cast<eng::Sprite*>(nullptr), nullptr, true), nullptr);
}

}  // namespace
