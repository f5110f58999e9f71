// The stacked view's pages: hidden where they cannot be seen until shown, one shown at a time
// in every page mode.
#include <gtest/gtest.h>
#include "GameUI/ZorStackedView.h"
#include "UiFixture.h"
#include "engine/ActionInterval.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"

using namespace uitest;
using eng::Point;
using eng::Rect;
using eng::Size;

namespace {

// Registers one 30 x 20 frame named "page-bg" before a test and purges the shared cache after it,
// so no test finds frames that another one left behind.
class ZorStackedViewTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    eng::SpriteFrameCache::shared()->addSpriteFrame(
        blankFrame(30, 20), "page-bg");
  }
  void TearDown() override {
    UiTest::TearDown();
    eng::SpriteFrameCache::purgeSharedSpriteFrameCache();
  }
  // Gives a bare node a size of its own. The size matters because a page out of sight is parked at
  // minus its width and height.
  static eng::Node* page(float w, float h) {
    eng::Node* n = eng::Node::create();
    n->setContentSize(Size(w, h));
    return n;
  }
};

// An empty size takes the frame's 30 x 20, while a given size wins over the frame. With no such
// frame the given size is kept and creation still succeeds.
TEST_F(ZorStackedViewTest, SizeFromTheBackground) {
  struct Case {
    const char* name;
    const char* background;
    Size size, want;
  };
  const Case cases[] = {
      {"plain sprite at the frame's size", "page-bg", {0, 0}, {30, 20}},
      {"nine-slice at the given size", "page-bg", {200, 100}, {200, 100}},
      {"no background", "missing", {120, 80}, {120, 80}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CZorStackedView* v = CZorStackedView::create(MovePageType_None, k.background, k.size);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getContentSize(), k.want);
    EXPECT_EQ(v->getChildrenCount(), 0u);  // the background is never drawn
  }
  // The factory that takes no mode picks MovePageType_H.
  EXPECT_EQ(CZorStackedView::create("page-bg", Size())->getMode(), MovePageType_H);
}

TEST_F(ZorStackedViewTest, EveryModeShowsOnePageAtATime) {
  for (int mode : {MovePageType_None, MovePageType_H, MovePageType_V}) {
    SCOPED_TRACE(mode);
    CZorStackedView* v = CZorStackedView::create(mode, nullptr, Size(200, 100));
    scene->addChild(v);
    // The two pages differ in size so that their parking places differ too: (-40, -30) for this
    // one and (-50, -60) for the other.
    eng::Node* one = page(40, 30);
    eng::Node* two = page(50, 60);
    v->addLayer(1, one);
    v->addLayer(2, two);
    // A null page is ignored, which is why the child count below stays at 2.
    v->addLayer(3, nullptr);
    EXPECT_EQ(v->getChildrenCount(), 2u);
    EXPECT_EQ(one->getZOrder(), 1);
    EXPECT_EQ(two->getTag(), 2);
    EXPECT_FALSE(one->isVisible());
    EXPECT_EQ(one->getPosition(), Point(-40, -30));
    EXPECT_EQ(two->getPosition(), Point(-50, -60));

    v->showLayer(1);
    EXPECT_TRUE(one->isVisible());
    // A shown page stands at the centre of the view: half of 200 x 100 is (100, 50).
    EXPECT_EQ(one->getPosition(), Point(100, 50));
    v->showLayer(2);
    EXPECT_FALSE(one->isVisible());
    // The page that gives way goes back to its parking place and is not merely made invisible.
    EXPECT_EQ(one->getPosition(), Point(-40, -30));
    EXPECT_TRUE(two->isVisible());
    EXPECT_EQ(v->getCurrentLayer(), two);
    // An id without a page leaves none shown.
    v->showLayer(7);
    EXPECT_FALSE(two->isVisible());
    EXPECT_EQ(v->getCurrentLayer(), nullptr);
    EXPECT_EQ(v->getLayer(7), nullptr);
    EXPECT_EQ(v->getLayer(1), one);
    v->removeFromParent();
  }
}

TEST_F(ZorStackedViewTest, HiddenPagesPauseAndAChangeStopsThePageMove) {
  CZorStackedView* v = CZorStackedView::create(MovePageType_None, nullptr, Size(200, 100));
  scene->addChild(v);
  eng::Node* one = page(10, 10);
  // Left running, this would have carried the scale from 1 halfway to 3 in the two quarter-second
  // steps below.
  one->runAction(eng::ScaleTo::create(1, 3));
  v->addLayer(1, one);
  step(2, 0.25f);
  EXPECT_EQ(one->getScale(), 1);  // paused while hidden
  eng::Action* move = eng::MoveBy::create(1, Point(10, 0));
  // The tag is how the view recognises a page move. showLayer stops the action that carries it,
  // and the untagged scaling goes on once the page is shown.
  move->setTag(CZorStackedView::kPageActionTag);
  one->runAction(move);
  v->showLayer(1);
  EXPECT_EQ(one->getActionByTag(CZorStackedView::kPageActionTag), nullptr);
  step(1, 0.25f);
  EXPECT_GT(one->getScale(), 1);
  // A page replaced under its id stays a child; the view keeps what it shows alive.
  eng::Node* again = page(10, 10);
  v->addLayer(1, again);
  EXPECT_EQ(v->getLayer(1), again);
  EXPECT_EQ(one->getParent(), v);
  // The page shown last leaves its parent before the next change, so showLayer has to cope with an
  // outgoing page that is no longer a child.
  one->removeFromParent();
  v->showLayer(1);
  EXPECT_EQ(v->getCurrentLayer(), again);
}

}  // namespace
