// The switch driven through the touch dispatcher: resting places for each status and side,
// what a drag across the middle does, the settle slide, and cancelled or refused touches.
#include <gtest/gtest.h>
#include "GameUI/ZorSwitch.h"
#include "UiFixture.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

using namespace uitest;
using eng::Point;
using eng::Rect;
using eng::Size;

namespace {

class ZorSwitchTest : public UiTest {
protected:
  Recorder* recorder = nullptr;
  // A 100 x 20 background with a 20 x 20 thumb covering (190, 150)-(290, 170).
  CZorSwitch* makeSwitch() {
    CZorSwitch* s = CZorSwitch::createWithSprite(blankSprite(100, 20), blankSprite(20, 20));
    s->setPosition(240, 160);
    scene->addChild(s);
    if (!recorder) recorder = new Recorder;  // kept: the switch links its handler target weakly
    s->RegisterControlHandle(0, recorder, &Recorder::none);
    return s;
  }
  void TearDown() override {
    if (recorder) recorder->release();
    UiTest::TearDown();
  }
  static float thumbX(CZorSwitch* s) { return s->getThumbSprite()->getPositionX(); }
  static void settle() { step(4, 0.1f); }
};

TEST_F(ZorSwitchTest, RestingPlaces) {
  CZorSwitch* s = makeSwitch();
  EXPECT_EQ(s->getContentSize(), Size(100, 20));
  EXPECT_FALSE(s->getStatus());
  EXPECT_EQ(thumbX(s), 0);
  struct Case {
    bool onSide, status;
    float restsAt;
  };
  const Case cases[] = {{true, false, 100}, {true, true, 0}, {false, true, 100}, {false, false, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "on side " << k.onSide << " status " << k.status);
    s->setOnSide(k.onSide);
    s->setStatus(k.status);
    EXPECT_EQ(s->getStatus(), k.status);
    settle();
    EXPECT_FLOAT_EQ(thumbX(s), k.restsAt);
  }
  s->setOnSide(true);
  s->setLeftOffset(10);
  s->setRightOffset(15);
  s->setStatus(false);
  settle();
  EXPECT_FLOAT_EQ(thumbX(s), 85);
  EXPECT_TRUE(recorder->log.empty());
}

TEST_F(ZorSwitchTest, DragAcrossTheMiddle) {
  struct Case {
    const char* name;
    float releaseX;
    bool status;
    float restsAt;
  };
  const Case cases[] = {
      {"just past the middle", 242, false, 100},
      {"before the middle", 238, true, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CZorSwitch* s = makeSwitch();
    down(192, 160);  // 2 points right of the thumb's centre
    EXPECT_TRUE(s->isSelected());
    EXPECT_EQ(s->getThumbSprite()->getColor(), eng::Color3B(166, 166, 166));
    move(k.releaseX, 160);
    EXPECT_FLOAT_EQ(thumbX(s), k.releaseX - 192);
    up(k.releaseX, 160);
    EXPECT_EQ(s->getStatus(), k.status);
    EXPECT_TRUE(s->isSelected());  // until the slide ends
    settle();
    EXPECT_FLOAT_EQ(thumbX(s), k.restsAt);
    EXPECT_FALSE(s->isSelected());
    EXPECT_EQ(s->getThumbSprite()->getColor(), eng::Color3B(255, 255, 255));
    EXPECT_TRUE(recorder->log.empty());
    s->removeFromParent();
  }
  // The thumb follows the finger only within its travel.
  CZorSwitch* s = makeSwitch();
  down(190, 160);
  move(400, 160);
  EXPECT_EQ(thumbX(s), 100);
  up(400, 160);
}

TEST_F(ZorSwitchTest, RefusedTouches) {
  CZorSwitch* s = makeSwitch();
  down(260, 160);  // the background, away from the thumb
  EXPECT_FALSE(s->isSelected());
  up(260, 160);
  s->setEnabled(false);
  EXPECT_EQ(s->getThumbSprite()->getOpacity(), 128);
  down(190, 160);
  EXPECT_FALSE(s->isSelected());
  up(190, 160);
  s->setStatus(true);
  EXPECT_TRUE(s->getStatus());
}

TEST_F(ZorSwitchTest, DragWhileSettlingLosesItsSelection) {
  CZorSwitch* s = makeSwitch();
  s->setStatus(true);  // already at the left end: the slide still runs
  down(190, 160);
  move(200, 160);
  settle();
  EXPECT_FALSE(s->isSelected());
  move(220, 160);
  EXPECT_FLOAT_EQ(thumbX(s), 30);  // still following the finger
  up(260, 160);
  EXPECT_TRUE(s->getStatus());
  settle();
  EXPECT_FLOAT_EQ(thumbX(s), 30);
}

// A cancelled drag settles the thumb back at its status's end and clears the press.
TEST_F(ZorSwitchTest, CancelSettlesBack) {
  CZorSwitch* s = makeSwitch();
  s->setStatus(true);
  settle();
  down(190, 160);
  move(280, 160);
  cancel(280, 160);
  EXPECT_TRUE(s->getStatus());
  settle();
  EXPECT_FLOAT_EQ(thumbX(s), 0);
  EXPECT_FALSE(s->isSelected());
  EXPECT_EQ(s->getThumbSprite()->getColor(), eng::Color3B(255, 255, 255));
}

}  // namespace
