// The tab bar on its list with a linked stacked view: tab places, choosing by touch and by
// script, what disabled tabs and removal do, and which caption font the factories use.
#include <gtest/gtest.h>
#include "GameUI/ZorStackedView.h"
#include "GameUI/ZorTabBar.h"
#include "UiFixture.h"
#include "engine/SpriteFrameCache.h"
#include "fixtures/MemoryResources.h"
#include "fixtures/PelfFiles.h"
#include "pelFont/LabelPelBFont.h"

using namespace uitest;
using eng::Point;
using eng::Size;

namespace {

// Sets up fonts and frames in memory and a recorder for selection reports, then clears the shared
// ones again after the test.
class ZorTabBarTest : public UiTest {
protected:
  zortest::MemoryResources* resources = nullptr;
  Recorder* recorder = nullptr;
  void SetUp() override {
    UiTest::SetUp();
    resources = zortest::MemoryResources::install();
    zortest::PelfFont font;
    // The font holds the single glyph 'A', which is why the captions in these tests are "A".
    font.glyphs = {{'A', 0, 0, 0, 4, 4, 0, 0, 0, 0, 5}};
    // Bars from the factories read this path. Without a readable font addItem adds no tab, so the
    // other tests here depend on this entry.
    resources->files["font/an_huang_zhengchang.pelf"] = zortest::writePelf(font);
    // A second path for the one test that names a font to Init directly.
    resources->files["font/caption.pelf"] = zortest::writePelf(font);
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::shared();
    frames->addSpriteFrame(blankFrame(200, 20), "bar");
    frames->addSpriteFrame(blankFrame(40, 20), "tab");
    frames->addSpriteFrame(blankFrame(40, 20), "tab-on");
    frames->addSpriteFrame(blankFrame(40, 20), "tab-off");
    recorder = new Recorder;
  }
  void TearDown() override {
    recorder->release();
    UiTest::TearDown();
    zortest::MemoryResources::uninstall();
    eng::SpriteFrameCache::purgeSharedSpriteFrameCache();
  }
  // A horizontal 200 x 20 strip of 40 x 20 tabs with ids 10, 20, 30 at (0, 0).
  CZorTabBar* bar(int type = 0) {
    // Both sizes are empty, so the strip takes the 200 x 20 of "bar" and a tab takes the 40 x 20
    // of "tab". The text "ignored" stands in the place of the caption font.
    CZorTabBar* b = CZorTabBar::create(Size(), Size(), type, "bar", "tab", "tab-on", "tab-off", "ignored", nullptr,
                                       nullptr);
    EXPECT_NE(b, nullptr);
    for (int id : {10, 20, 30}) b->addItem(id, "A", true);
    // Registered before any tab is chosen, so the log holds the very first selection as well.
    b->RegisterControlHandle(TabBarSelectChange, recorder, &Recorder::id);
    scene->addChild(b);
    return b;
  }
};

TEST_F(ZorTabBarTest, TabsStandInTheList) {
  CZorTabBar* b = bar();
  // The bar itself keeps an empty size; the list inside it carries the 200 x 20.
  EXPECT_EQ(b->getContentSize(), Size());
  EXPECT_EQ(b->getTabList()->getViewSize(), Size(200, 20));
  EXPECT_EQ(b->tabCount(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Ids and cell indexes are separate: ids 10, 20 and 30 belong to cells 0, 1 and 2, at x 0, 40
    // and 80.
    CZorTabBar::CZorTabButton* tab = b->getTabItemNode(10 * (i + 1));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->getContentSize(), Size(40, 20));
    EXPECT_EQ(b->getTabList()->getCell(i)->getPosition(), Point(40 * i, 0));
  }
  EXPECT_EQ(b->getTabItemNode(99), nullptr);
  // Adding tabs chooses none of them, and -1 stands for no current tab.
  EXPECT_EQ(b->getCurrentTab(), -1);
}

TEST_F(ZorTabBarTest, ChoosingATab) {
  CZorTabBar* b = bar();
  CZorStackedView* view = CZorStackedView::create(MovePageType_None, nullptr, Size(100, 100));
  eng::Node* page = eng::Node::create();
  // Just id 20 has a page, so choosing 30 later shows what the linked view does with an id it does
  // not know.
  view->addLayer(20, page);
  scene->addChild(view);
  b->setAssociateStackedView(view);
  // The second tab spans x 40 to 80, so a tap at 50 chooses id 20.
  tap(50, 10);
  EXPECT_EQ(b->getCurrentTab(), 20);
  EXPECT_TRUE(b->getTabItemNode(20)->isSelected());
  EXPECT_TRUE(page->isVisible());
  tap(50, 10);  // the current tab again: nothing
  b->setCurrentTab(30);
  EXPECT_FALSE(b->getTabItemNode(20)->isSelected());
  EXPECT_FALSE(page->isVisible());  // no page of its id: none shown
  // An id without a tab makes no report. The log below therefore has two lines for four attempts,
  // as the repeated tap on the current tab was silent too.
  b->setCurrentTab(99);
  EXPECT_EQ(recorder->log, (Lines{"id 20", "id 30"}));
}

// A view in its default page mode follows the bar too.
TEST_F(ZorTabBarTest, DefaultModeViewChangesPage) {
  CZorTabBar* b = bar();
  CZorStackedView* view = CZorStackedView::create(nullptr, Size(100, 100));
  eng::Node* one = eng::Node::create();
  eng::Node* two = eng::Node::create();
  view->addLayer(10, one);
  view->addLayer(20, two);
  b->setAssociateStackedView(view);
  // The first tab spans x 0 to 40, so this chooses id 10.
  tap(10, 10);
  EXPECT_TRUE(one->isVisible());
  tap(50, 10);
  EXPECT_FALSE(one->isVisible());
  EXPECT_TRUE(two->isVisible());
}

TEST_F(ZorTabBarTest, DisabledTabsAreNotChosenByTouch) {
  CZorTabBar* b = bar();
  b->setCurrentTab(10);
  // Disabling tab 20 leaves the current tab, 10, as it is. An unknown id reads as disabled.
  b->setItemEnabled(20, false);
  EXPECT_FALSE(b->itemEnabled(20));
  EXPECT_FALSE(b->itemEnabled(99));
  step();
  // A disabled tab shows its third image child, index 2, once a frame has passed.
  EXPECT_EQ(b->getTabItemNode(20)->shownImage(), b->getTabItemNode(20)->getChildren()[2]);
  tap(50, 10);
  EXPECT_EQ(b->getCurrentTab(), 10);
  // The list has to end up on the bar's own tab after a refused tap. If it kept the touched cell,
  // list and bar would disagree about the current tab.
  EXPECT_EQ(b->getTabList()->getCurrentCell(), b->getTabList()->getCell(0));
  b->setCurrentTab(20);  // a script still may
  EXPECT_EQ(b->getCurrentTab(), 20);
  EXPECT_EQ(recorder->log, (Lines{"id 10", "id 20"}));
}

TEST_F(ZorTabBarTest, RemovingTabs) {
  CZorTabBar* b = bar();
  b->setCurrentTab(20);
  b->removeItem(20);
  // Removing the current tab falls back to -1 without choosing a neighbour and without a report,
  // so the log at the end still holds one line.
  EXPECT_EQ(b->getCurrentTab(), -1);
  EXPECT_EQ(b->tabCount(), 2u);
  EXPECT_EQ(b->getTabList()->count(), 2u);
  // The list closes the gap: id 30 moves from index 2 to index 1.
  EXPECT_EQ(b->getTabList()->getItem(1), b->getTabItemNode(30));
  // Removing an unknown id changes nothing.
  b->removeItem(99);
  b->removeAllItem();
  EXPECT_EQ(b->tabCount(), 0u);
  EXPECT_EQ(b->getTabList()->count(), 0u);
  EXPECT_EQ(recorder->log, Lines{"id 20"});
}

TEST_F(ZorTabBarTest, CaptionFonts) {
  // The factories use the game's caption font whatever they are given; Init uses its own.
  CZorTabBar* made = CZorTabBar::create(Size(200, 20), "bar", "tab", "tab-on", "font/none.pelf");
  ASSERT_NE(made, nullptr);
  made->addItem(1, "A", true);
  // The tab is added although "font/none.pelf" does not exist, because the factory did not use
  // that name.
  EXPECT_EQ(made->tabCount(), 1u);
  auto* direct = eng::autoreleased(new CZorTabBar);
  // Init succeeds even with a font that cannot be found. The failure shows only later, when
  // addItem adds no tab.
  ASSERT_TRUE(direct->Init(Size(200, 20), Size(40, 20), 0, "bar", "tab", "tab-on", nullptr, "font/none.pelf",
                           nullptr, nullptr));
  direct->addItem(1, "A", true);
  EXPECT_EQ(direct->tabCount(), 0u);
  // Running Init again on the same bar with a font that exists makes the same addItem call work.
  ASSERT_TRUE(direct->Init(Size(200, 20), Size(40, 20), 0, "bar", "tab", "tab-on", nullptr, "font/caption.pelf",
                           nullptr, nullptr));
  direct->addItem(1, "A", true);
  EXPECT_EQ(direct->tabCount(), 1u);
  // Missing frames for a size to take.
  EXPECT_EQ(CZorTabBar::create(Size(), "missing", "tab", "tab-on", ""), nullptr);
  // A given strip size does not help when the tab frame is absent, since this factory has no other
  // source for the size of a tab.
  EXPECT_EQ(CZorTabBar::create(Size(200, 20), "bar", "missing", "tab-on", ""), nullptr);
}

TEST_F(ZorTabBarTest, VerticalStrip) {
  // Type 1 stacks the tabs vertically, where type 0 lays them in a row.
  CZorTabBar* b = CZorTabBar::create(Size(40, 100), 1, "bar", "tab", "tab-on", "tab-off", "");
  ASSERT_NE(b, nullptr);
  for (int id : {1, 2}) b->addItem(id, "A", true);
  EXPECT_EQ(b->getTabList()->getViewSize(), Size(40, 100));
  // The y axis points up, so the first tab standing on top means it has the greater y.
  EXPECT_GT(b->getTabList()->getCell(0)->getPositionY(), b->getTabList()->getCell(1)->getPositionY());
}

}  // namespace
