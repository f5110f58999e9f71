/*
 * Builds small button menus, then checks how they stack, what a click or an outside tap does, and
 * how absent frames or fonts show up. The tests take a menu from menu(), which places it in the
 * fixture's scene, and drive it with tap() and step(). Frames and the font are looked up by name,
 * so SetUp registers them before a menu is made and TearDown drops them before the base fixture
 * ends.
 */
#include <gtest/gtest.h>
#include "GameUI/ZorMenu.h"
#include "KitFixture.h"
#include "UiFixture.h"
#include "pelFont/LabelPelFont.h"

using namespace uitest;
using eng::Point;
using eng::Rect;
using eng::Size;

namespace {

// Frames "normal" and "pressed"; DejaVu Sans as "sans". Menus of 80 x 20 buttons at (100, 100).
class ZorMenuTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    installSans();
    addFrames({{"normal", Size(12, 12)}, {"pressed", Size(12, 12)}, {"panel", Size(12, 12)}});
  }
  void TearDown() override {
    dropFontsAndFrames();
    UiTest::TearDown();
  }
  // The Rect holds margins, not an area: left 5, bottom 6, right 10, top 12. Passing nullptr for
  // pressed gives buttons whose down state has no picture.
  CZorMenu* menu(const char* pressed = "pressed") {
    CZorMenu* m = CZorMenu::create("panel", Rect(5, 6, 10, 12), "normal", pressed, "sans", 14, Size(80, 20));
    m->setPosition(100, 100);
    scene->addChild(m);
    return m;
  }
  // The state's visual node carries the state number as its tag, so one number serves both
  // lookups. The state must have such a node; one without a label yields "(none)".
  static std::string caption(CZorButton* b, int state) {
    eng::Node* visual = b->getState(state)->getChildByTag(state);
    for (eng::Node* child : visual->getChildren())
      if (auto* label = dynamic_cast<LabelPelFont*>(child)) return label->GetText();
    return "(none)";
  }
};

TEST_F(ZorMenuTest, ThreeButtonsStackNewestAtTheBottom) {
  CZorMenu* m = menu();
  CZorButton* first = m->addButton(1, "Attack");
  CZorButton* second = m->addButton(2, "Defend");
  CZorButton* third = m->addButton(3, "Flee");
  // Width is 5 + 80 + 10 = 95 and height is 6 + 3 * 20 + 12 = 78.
  EXPECT_EQ(m->getContentSize(), Size(95, 78));
  EXPECT_EQ(third->getPosition(), Point(5, 6));
  EXPECT_EQ(second->getPosition(), Point(5, 26));
  EXPECT_EQ(first->getPosition(), Point(5, 46));
  EXPECT_EQ(first->getTouchPriority(), GamePriority_TipMenu);
  EXPECT_EQ(m->getTouchPriority(), GamePriority_Tip);
  step();
  EXPECT_EQ(first->getContentSize(), Size(80, 20));
  EXPECT_EQ(caption(first, ButtonState_Normal), "Attack");
  EXPECT_EQ(caption(first, ButtonState_Down), "Attack");

  // An ID already in use returns its existing button and adds no row, so the size checked below
  // stays the same.
  EXPECT_EQ(m->addButton(1, "Other"), first);  // the caption stays
  EXPECT_EQ(caption(first, ButtonState_Normal), "Attack");
  EXPECT_EQ(m->getButton(2), second);
  EXPECT_EQ(m->getButton(9), nullptr);
  EXPECT_EQ(m->getContentSize(), Size(95, 78));
}

TEST_F(ZorMenuTest, AClickRunsTheButtonsHandlerThenRemovesTheMenu) {
  CZorMenu* m = menu();
  CZorButton* b = m->addButton(1, "Attack");
  m->addButton(2, "Defend");
  b->RegisterControlHandle(ButtonEventChicked, 5, true);
  // The extra reference keeps b readable after the menu is gone; the release at the end pairs with
  // it.
  b->retain();
  // Starts at a count the scene never has, so the check fails if the handler does not run.
  size_t childrenAtClick = 99;
  script->onFunction = [&](int) { childrenAtClick = scene->getChildrenCount(); };
  step();
  tap(110, 130);  // the top button, (5, 26) - (85, 46) in the menu
  EXPECT_EQ(calls(), Lines{"5(" + obj(b) + ")"});
  EXPECT_EQ(childrenAtClick, 1u);  // the handler ran while the menu was there
  EXPECT_EQ(scene->getChildrenCount(), 0u);
  step();  // the menu goes with the frame's release
  EXPECT_EQ(b->getDelegate(), nullptr);
  b->release();
}

TEST_F(ZorMenuTest, OutsideClosesInsideIsAbsorbed) {
  CZorMenu* m = menu();
  CZorButton* b = m->addButton(1, "Attack");
  b->RegisterControlHandle(ButtonEventChicked, 5);
  step();
  tap(102, 103);  // in the margin: no button
  EXPECT_EQ(scene->getChildrenCount(), 1u);
  // With one button the menu ends at (195, 138), so this point lies outside it.
  tap(400, 300);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
  EXPECT_TRUE(calls().empty());
}

TEST_F(ZorMenuTest, FramesAndFonts) {
  CZorMenu* m = menu(nullptr);
  CZorButton* b = m->addButton(1, "Attack");
  eng::Node* pressed = b->getState(ButtonState_Down)->getChildByTag(ButtonState_Down);
  EXPECT_EQ(pressed->getChildrenCount(), 1u);  // the caption only
  EXPECT_EQ(caption(b, ButtonState_Down), "Attack");
  EXPECT_NE(m->getBackground(), nullptr);

  // An unknown frame does not fail create; it shows when addButton returns nullptr.
  CZorMenu* missing = CZorMenu::create("nothing", "sans", 14, Size(80, 20));
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->addButton(1, "Attack"), nullptr);
  CZorMenu* fontless = CZorMenu::create("normal", "no font", 14, Size(80, 20));
  CZorButton* bare = fontless->addButton(1, "Attack");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(caption(bare, ButtonState_Normal), "(none)");
}

}  // namespace
