#include <cmath>
#include <gtest/gtest.h>
#include "GameUI/ZorPicker.h"
#include "UiFixture.h"

using namespace uitest;
using eng::Point;
using eng::Size;

namespace {

class ZorPickerTest : public UiTest {
protected:
  // A 200 x 100 picker centred at (240, 160) with items 10..10+n-1 of 40 x 40.
  CZorPicker* picker(int n, Size size = Size(200, 100), Size item = Size(40, 40)) {
    CZorPicker* p = CZorPicker::create(size, item, nullptr);
    p->setPosition(240, 160);
    for (int i = 0; i < n; ++i) {
      eng::Node* image = eng::Node::create();
      image->setContentSize(item);
      EXPECT_TRUE(p->addItem(10 + i, image));
    }
    p->RegisterControlHandle(SelectChange, 3);
    p->setTouchEnabled(true);
    scene->addChild(p);
    step();
    return p;
  }
};

TEST_F(ZorPickerTest, RestingRing) {
  CZorPicker* p = picker(4);
  struct Expect {
    Point offset;
    float scale;
    int z;
  };
  const Expect ring[] = {{{0, -30}, 1.0f, 4}, {{80, 0}, 0.85f, 3}, {{0, 30}, 0.7f, 1}, {{-80, 0}, 0.85f, 2}};
  for (unsigned i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    CZorPickerItem* item = p->ringItem(i);
    EXPECT_NEAR(item->getPositionX() - 100, ring[i].offset.x, 1e-4);
    EXPECT_NEAR(item->getPositionY() - 50, ring[i].offset.y, 1e-4);
    EXPECT_NEAR(item->getScale(), ring[i].scale, 1e-5);
    if (i != 1 && i != 3) {  // 1 and 3 tie
      EXPECT_EQ(item->getZOrder(), ring[i].z);
    }
  }
  EXPECT_TRUE(p->ringItem(0)->isSelected());
  EXPECT_FALSE(p->ringItem(1)->isSelected());
}

TEST_F(ZorPickerTest, StepsReportTheNewFrontItem) {
  CZorPicker* p = picker(4);
  p->next();
  step(7, 0.1f);  // 1.4 rad of the 1.5708 a step takes
  EXPECT_TRUE(calls().empty());
  step(1, 0.1f);
  EXPECT_EQ(calls(), Lines{"3(I:13)"});  // the last of the ring came to the front
  EXPECT_EQ(p->getCurrentID(), 13);
  EXPECT_EQ(p->getTurnAngle(), 0);
  p->previous();
  step(8, 0.1f);
  EXPECT_EQ(calls(), (Lines{"3(I:13)", "3(I:10)"}));
}

TEST_F(ZorPickerTest, DragSnapsToTheNearestItemAndReportsIt) {
  CZorPicker* p = picker(4);
  down(240, 160);
  move(340, 160);  // half the width: half a turn forward
  EXPECT_NEAR(p->getTurnAngle(), 3.14159f, 1e-4);
  up(340, 160);
  EXPECT_EQ(calls(), Lines{"3(I:12)"});
  EXPECT_EQ(p->getCurrentID(), 12);
  EXPECT_EQ(p->getTurnAngle(), 0);
  step();
  EXPECT_NEAR(p->ringItem(0)->getPositionY(), 20, 1e-4);  // the front item stands in front
  EXPECT_EQ(p->ringItem(0)->getID(), 12);

  // A short drag back snaps to where it was: nothing to report.
  script->calls.clear();
  down(240, 160);
  move(230, 160);
  up(230, 160);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(p->getCurrentID(), 12);
}

TEST_F(ZorPickerTest, DegenerateSizesAndEmptyPicker) {
  CZorPicker* empty = picker(0);
  EXPECT_EQ(empty->getCurrentID(), -1);
  empty->next();
  step(20, 0.1f);
  EXPECT_TRUE(calls().empty());
  empty->removeFromParent();

  CZorPicker* flat = picker(3, Size(200, 40), Size(40, 40));  // items as tall as the picker
  step();
  for (unsigned i = 0; i < 3; ++i) EXPECT_FALSE(std::isnan(flat->ringItem(i)->getScale()));
  flat->removeFromParent();

  CZorPicker* narrow = picker(3, Size(0, 100), Size(40, 40));
  narrow->setContentSize(Size(0, 100));
  down(240, 160);  // a zero-width layer is not hit-tested: it claims
  move(250, 160);
  up(250, 160);
  step();
  EXPECT_FALSE(std::isnan(narrow->getTurnAngle()));
  EXPECT_FALSE(std::isnan(narrow->ringItem(0)->getPositionX()));

  EXPECT_FALSE(narrow->addItem(1, static_cast<eng::Node*>(nullptr)));
  EXPECT_EQ(narrow->count(), 3u);
  EXPECT_EQ(narrow->atItem(3), nullptr);
  EXPECT_EQ(narrow->getItem(11), narrow->atItem(1));
}

}  // namespace
