/*
 * Checks that a shake keeps a node within its strength around the start, puts it back exactly when
 * time is up, and copies its settings.
 */
#include <gtest/gtest.h>
#include "GameUI/Shake.h"
#include "UiFixture.h"

using namespace uitest;
using eng::Point;

namespace {

class ShakeTest : public UiTest {};

TEST_F(ShakeTest, StaysWithinTheStrengthAndComesBack) {
  eng::Node* n = eng::Node::create();
  n->setPosition(100, 50);
  scene->addChild(n);
  n->runAction(Shake::create(1.0f, 5.0f));
  bool moved = false;
  // Nine steps make 0.9 s, so the one-second shake is still running at each check.
  for (int i = 0; i < 9; ++i) {
    step(1, 0.1f);
    Point p = n->getPosition();
    EXPECT_GE(p.x, 95);
    EXPECT_LT(p.x, 105);
    EXPECT_GE(p.y, 45);
    EXPECT_LT(p.y, 55);
    moved |= p != Point(100, 50);
  }
  EXPECT_TRUE(moved);
  step(1, 0.2f);
  EXPECT_EQ(n->getPosition(), Point(100, 50));
  EXPECT_EQ(n->numberOfRunningActions(), 0u);

  Shake* copy = Shake::create(2.0f, 3.0f)->copyAction();
  EXPECT_EQ(copy->getDuration(), 2.0f);
  EXPECT_EQ(copy->getStrength(), 3.0f);
}

}  // namespace
