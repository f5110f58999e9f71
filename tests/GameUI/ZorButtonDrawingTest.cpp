// What a button draws for each state, read back from a headless frame.
#include <gtest/gtest.h>
#include "GameUI/ZorButton.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/TouchDispatcher.h"
#include "fixtures/RecordingScriptEngine.h"
#include "fixtures/RenderFixture.h"

using enginetest::texelTexture;
using eng::Color4B;

namespace {

// An 80 x 60 surface; a 20 x 20 button at (30, 20) - (50, 40).
class ZorButtonDrawingTest : public enginetest::RenderTest {
protected:
  ZorButtonDrawingTest() : RenderTest(80, 60) {}
  void SetUp() override {
    RenderTest::SetUp();
    zortest::RecordingScriptEngine::install();
  }
  void TearDown() override {
    eng::TextureCache::purgeSharedTextureCache();
    RenderTest::TearDown();
  }
  static eng::Sprite* block(Color4B c) {
    return eng::Sprite::createWithTexture(texelTexture(20, 20, std::vector<Color4B>(400, c)));
  }
  static eng::TouchDispatcher* touches() { return director()->getTouchDispatcher(); }
};

TEST_F(ZorButtonDrawingTest, EachStateShowsItsVisual) {
  CZorButton* b = CZorButton::create();
  b->SetStateSprite(ButtonState_Normal, block(Color4B(255, 0, 0, 255)));
  b->SetStateSprite(ButtonState_Down, block(Color4B(0, 255, 0, 255)));
  b->SetStateSprite(ButtonState_Selected, block(Color4B(255, 255, 0, 255)));
  b->EnableCheckBox(true);
  b->setPosition(30, 20);
  scene->addChild(b);
  EXPECT_PIXEL(render(), 40, 30, 255, 0, 0);
  touches()->touchDown(1, 40, 60 - 30);
  EXPECT_PIXEL(render(), 40, 30, 0, 255, 0);
  touches()->touchUp(1, 40, 60 - 30);  // a click: checked
  EXPECT_PIXEL(render(), 40, 30, 255, 255, 0);
  b->setSelected(false);
  b->setEnabled(false);  // no disabled visual: the normal one
  enginetest::Frame f = render();
  EXPECT_PIXEL(f, 40, 30, 255, 0, 0);
  EXPECT_PIXEL(f, 55, 30, 0, 0, 255);  // nothing beside the button
}

}  // namespace
