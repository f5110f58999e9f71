// The slider driven through the touch dispatcher: values, bounds and the allowed band, the
// widened touch area, what disabling and cancelling do, and the progress picture on screen.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "GameUI/ZorSlider.h"
#include "UiFixture.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "fixtures/RenderFixture.h"

using namespace uitest;
using eng::Point;
using eng::Rect;
using eng::Size;

namespace {

// Handler target that records each reported value in order. With removeOnEvent set, it also takes
// that slider out of its parent while the slider is still delivering the event.
class Values : public eng::Object {
public:
  std::vector<float> got;
  CZorSlider* removeOnEvent = nullptr;
  void value(float v) {
    got.push_back(v);
    if (removeOnEvent) removeOnEvent->removeFromParent();
  }
};

class ZorSliderTest : public UiTest {
protected:
  Values* values = nullptr;
  // Drops the one reference that slider() took with new. A test that never called slider() leaves
  // values null.
  void TearDown() override {
    if (values) values->release();
    UiTest::TearDown();
  }
  // A 200 x 20 track with a 20 x 30 thumb: the slider covers (140, 145)-(340, 175).
  CZorSlider* slider() {
    // The three sprites are background, progress and thumb, in that order.
    CZorSlider* s = CZorSlider::createWithSprite(blankSprite(200, 20), blankSprite(200, 20), blankSprite(20, 30));
    s->setPosition(240, 160);
    scene->addChild(s);
    if (!values) values = new Values;  // kept: the slider links its handler target weakly
    // A second call in one test reuses the same recorder, so values from an earlier slider are
    // wiped here.
    values->got.clear();
    s->RegisterControlHandle(SliderEvent_ValueChange, values, &Values::value);
    return s;
  }
};

TEST_F(ZorSliderTest, SetUpAndLayout) {
  CZorSlider* s = slider();
  // The size takes the larger extent each way: 200 from the track, 30 from the thumb. That puts
  // the vertical centre at 15.
  EXPECT_EQ(s->getContentSize(), Size(200, 30));
  EXPECT_EQ(s->getBackgroundSprite()->getPosition(), Point(100, 15));
  EXPECT_EQ(s->getProgressSprite()->getAnchorPoint(), Point(0, 0.5f));
  EXPECT_EQ(s->getThumbSprite()->getPosition(), Point(0, 15));
  EXPECT_EQ(s->getProgressSprite()->getTextureRect().size.width, 0);
  // Passing false moves the thumb without an event, which is why got is still empty below. The
  // thumb and the progress width both come to 0.25 * 200 = 50.
  s->setValue(0.25f, false);
  EXPECT_EQ(s->getThumbSprite()->getPosition(), Point(50, 15));
  EXPECT_EQ(s->getProgressSprite()->getTextureRect(), Rect(0, 0, 50, 20));
  EXPECT_EQ(s->getProgressSprite()->getContentSize(), Size(50, 20));
  EXPECT_TRUE(values->got.empty());
}

TEST_F(ZorSliderTest, ValuesAndBounds) {
  CZorSlider* s = slider();
  // 5 is clamped to the maximum 1. The second call changes nothing, so one event is recorded, not
  // two.
  s->setValue(5);
  s->setValue(5);
  EXPECT_EQ(s->getValue(), 1);
  EXPECT_EQ(values->got, std::vector<float>{1});
  values->got.clear();
  // A minimum at or above the maximum pushes the maximum to minimum + 1, here 4. The allowed
  // minimum rises to 3 while the allowed maximum stays at 1, and the value is pulled from 1 up to
  // 3.
  s->setMinimumValue(3);
  EXPECT_EQ(s->getMinimumValue(), 3);
  EXPECT_EQ(s->getMaximumValue(), 4);
  EXPECT_EQ(s->getMinimumAllowedValue(), 3);
  EXPECT_EQ(s->getMaximumAllowedValue(), 1);
  EXPECT_EQ(values->got, std::vector<float>{3});
  values->got.clear();
  // The mirror case: the minimum drops to maximum - 1 = -3 and the value falls from 3 to -2.
  s->setMaximumValue(-2);
  EXPECT_EQ(s->getMinimumValue(), -3);
  EXPECT_EQ(values->got, std::vector<float>{-2});
}

TEST_F(ZorSliderTest, DragStaysInTheAllowedBand) {
  CZorSlider* s = slider();
  s->setMinimumAllowedValue(0.2f);
  s->setMaximumAllowedValue(0.8f);
  // x 140 is the track's left end, raw value 0, which the band lifts to 0.2.
  down(140, 160);
  EXPECT_FLOAT_EQ(s->getValue(), 0.2f);
  EXPECT_TRUE(s->isSelected());
  EXPECT_EQ(s->getThumbSprite()->getColor(), eng::Color3B(166, 166, 166));
  move(240, 160);
  EXPECT_FLOAT_EQ(s->getValue(), 0.5f);
  // The raw value is past 1 and is held at 0.8; lifting at the same point adds no further event.
  move(400, 160);
  up(400, 160);
  EXPECT_FLOAT_EQ(s->getValue(), 0.8f);
  EXPECT_FALSE(s->isSelected());
  EXPECT_EQ(s->getThumbSprite()->getColor(), eng::Color3B(255, 255, 255));
  EXPECT_EQ(values->got, (std::vector<float>{0.2f, 0.5f, 0.8f}));
  // The band limits touches, not setValue, so 0 is accepted below the allowed minimum of 0.2.
  s->setValue(0);
  EXPECT_EQ(s->getValue(), 0);
}

// Half the 20-wide thumb is 10, so touches count from x 130 to 350 while the value still clamps to
// the track: 348 gives 1 and 132 gives 0. The area does not grow upwards; y 180 is above the top
// edge at 175.
TEST_F(ZorSliderTest, TouchAreaReachesHalfAThumbPastTheEnds) {
  struct Case {
    const char* name;
    float x, y;
    bool claimed;
    float value;
  };
  const Case cases[] = {
      {"inside", 190, 160, true, 0.25f},
      {"past the right end, within half a thumb", 348, 160, true, 1},
      {"past the left end, within half a thumb", 132, 150, true, 0},
      {"beyond half a thumb", 352, 160, false, 0.5f},
      {"above", 240, 180, false, 0.5f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CZorSlider* s = slider();
    // Starting from 0.5 lets the unclaimed cases show that the value was left alone.
    s->setValue(0.5f);
    down(k.x, k.y);
    EXPECT_EQ(s->isSelected(), k.claimed);
    EXPECT_FLOAT_EQ(s->getValue(), k.value);
    up(k.x, k.y);
    s->removeFromParent();
  }
}

TEST_F(ZorSliderTest, OffsetsAndDisabling) {
  CZorSlider* s = slider();
  // An offset as wide as the whole slider is not taken, so the left offset stays 0.
  s->setLeftOffset(200);
  EXPECT_EQ(s->getLeftOffset(), 0);
  s->setLeftOffset(20);
  s->setRightOffset(30);
  // The track left over is 200 - 20 - 30 = 150 wide, so value 1 puts the thumb at 20 + 150 = 170.
  s->setValue(1, false);
  EXPECT_EQ(s->getThumbSprite()->getPositionX(), 170);
  s->setEnabled(false);
  EXPECT_EQ(s->getThumbSprite()->getOpacity(), 128);
  down(240, 160);
  EXPECT_FALSE(s->isSelected());
  up(240, 160);
  // Disabling blocks touches but not setValue.
  s->setValue(0.5f);
  EXPECT_EQ(s->getValue(), 0.5f);
  s->setEnabled(true);
  EXPECT_EQ(s->getThumbSprite()->getOpacity(), 255);
}

// Offsets that leave no track and an allowed band turned inside out: finite values, the
// thumb on the track.
TEST_F(ZorSliderTest, EmptyTrackAndInvertedBandStayFinite) {
  CZorSlider* s = slider();
  // 150 + 50 uses up the full width of 200, so the track has zero length and turning a touch into
  // a value would divide by zero. The thumb stays at 150 whatever the value.
  s->setLeftOffset(150);
  s->setRightOffset(50);
  EXPECT_EQ(s->getLeftOffset() + s->getRightOffset(), 200);
  s->setValue(0.5f);
  EXPECT_EQ(s->getThumbSprite()->getPositionX(), 150);
  down(300, 160);
  move(200, 160);
  up(200, 160);
  EXPECT_TRUE(std::isfinite(s->getValue()));
  EXPECT_EQ(s->getThumbSprite()->getPositionX(), 150);
  for (float v : values->got) EXPECT_TRUE(std::isfinite(v));

  CZorSlider* t = slider();
  t->setMinimumValue(3);  // allowed band [3, 1]
  // The right end maps to 4, yet with the band inverted the result is its lower bound, 3, which is
  // the minimum and so puts the thumb at x 0.
  down(340, 160);
  up(340, 160);
  EXPECT_EQ(t->getValue(), 3);
  EXPECT_EQ(t->getThumbSprite()->getPositionX(), 0);
  // NaN is ignored and the previous value stays.
  t->setValue(NAN);
  EXPECT_EQ(t->getValue(), 3);
}

TEST_F(ZorSliderTest, CancelEndsTheDragAndAHandlerMayRemoveTheSlider) {
  CZorSlider* s = slider();
  down(190, 160);
  move(240, 160);
  // Cancelling keeps the last value, 0.5, and sends no further event.
  cancel(240, 160);
  EXPECT_FALSE(s->isSelected());
  EXPECT_EQ(s->getThumbSprite()->getColor(), eng::Color3B(255, 255, 255));
  EXPECT_EQ(values->got, (std::vector<float>{0.25f, 0.5f}));
  values->removeOnEvent = s;
  // The handler removes the slider during this touch, so the up that follows has to cope with a
  // slider that has left the scene. s is not read after step().
  down(340, 160);
  EXPECT_EQ(s->getParent(), nullptr);
  up(340, 160);
  step();
}

// The progress picture shows its left part up to the thumb.
class ZorSliderDrawTest : public enginetest::RenderTest {
protected:
  ZorSliderDrawTest() : RenderTest(120, 40) {}
};

TEST_F(ZorSliderDrawTest, ProgressFollowsTheValue) {
  auto plain = [](int w, int h, eng::Color4B c) {
    return eng::Sprite::createWithTexture(
        enginetest::texelTexture(w, h, std::vector<eng::Color4B>(size_t(w) * h, c)));
  };
  CZorSlider* s = CZorSlider::createWithSprite(plain(100, 10, eng::Color4B(64, 64, 64, 255)),
                                               plain(100, 10, eng::Color4B(0, 255, 0, 255)),
                                               plain(4, 20, eng::Color4B(255, 255, 255, 255)));
  ASSERT_NE(s, nullptr);
  s->setPosition(60, 20);  // covers (10, 10)-(110, 30)
  scene->addChild(s);
  // Progress fills x 10 to 60, so x 30 shows green and x 90 the grey background. The track spans y
  // 15 to 25 and the thumb y 10 to 30, so y 28 meets the thumb alone.
  s->setValue(0.5f);
  enginetest::Frame f = render();
  EXPECT_PIXEL(f, 30, 20, 0, 255, 0);
  EXPECT_PIXEL(f, 90, 20, 64, 64, 64);
  EXPECT_PIXEL(f, 60, 28, 255, 255, 255);  // the thumb, above the track
  // The thumb now covers x 108 to 112, leaving x 100 to the progress picture.
  s->setValue(1);
  f = render();
  EXPECT_PIXEL(f, 100, 20, 0, 255, 0);
}

}  // namespace
