/*
 * Checks a drop-down box: its geometry, how touches open and close it, how a choice is reported,
 * and what happens to rows, values and missing frames. The fixture's combo() builds the box at a
 * fixed place, fills it, registers script handler 4 for a change of choice and steps once to lay
 * it out. A choice arrives either as a tap on a row of the open list or through setCurrentIndex(),
 * and both paths end in the same report, "4(I:index)". Tests that need several boxes remove one
 * before making the next, since all of them stand on the same spot.
 */
#include <gtest/gtest.h>
#include "GameUI/ZorComboBox.h"
#include "KitFixture.h"
#include "UiFixture.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/StringObject.h"
#include "pelFont/LabelPelFont.h"

using namespace uitest;
using eng::Point;
using eng::Rect;
using eng::Size;

namespace {

// A 200 x 30 box at (100, 250) - (300, 280) with a 20 x 20 drop button and a 6 wide scroll
// bar: rows of 194 x 30 hang below it. DejaVu Sans is "sans".
class ZorComboBoxTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    installSans();
    // The names "nothing" and "missing" are deliberately absent from such sets: tests use an
    // unregistered name to stand for a frame that cannot be found.
    addFrames({{"bg", Size(30, 30)},
               {"btn", Size(20, 20)},
               {"btnoff", Size(20, 20)},
               {"listbg", Size(30, 30)},
               {"bar", Size(6, 30)},
               {"sel", Size(30, 30)}});
  }
  void TearDown() override {
    dropFontsAndFrames();
    UiTest::TearDown();
  }
  CZorComboBox* combo(int rows, const char* scrollBar = "bar", eng::Node* parent = nullptr) {
    CZorComboBox* c =
        CZorComboBox::create("bg", Size(200, 30), "btn", "btnoff", "listbg", scrollBar, "sel", "sans", 14);
    EXPECT_NE(c, nullptr);
    for (int i = 0; i < rows; ++i) c->AddItem(("row " + std::to_string(i)).c_str());
    c->setPosition(100, 250);
    c->RegisterControlHandle(ComboBoxEventCurrentChange, 4);
    (parent ? parent : scene)->addChild(c);
    step();
    return c;
  }
  // The middle of row i of the open list, in world coordinates.
  static Point row(CZorComboBox* c, int i) {
    CListViewCell* cell = c->getList()->getCell(i);
    // Going through the cell's own transform keeps the point right wherever the list hangs and
    // however tall it is.
    return cell->convertToWorldSpace(Point(cell->getContentSize().width / 2, cell->getContentSize().height / 2));
  }
  void tapAt(Point p) { tap(p.x, p.y); }
};

TEST_F(ZorComboBoxTest, Geometry) {
  struct Row {
    int rows;
    float height;
  } rows[] = {{8, 150}, {2, 60}, {0, 0}};
  // A row is 30 high, so 2 rows give 60, while 8 rows would need 240 and are held at 150, the
  // height of five. The list sits at minus its own height, so its top edge meets the bottom of the
  // box.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.rows);
    CZorComboBox* c = combo(r.rows);
    EXPECT_EQ(c->getContentSize(), Size(200, 30));
    // The row width is the box less the scroll bar: 200 - 6 = 194.
    EXPECT_EQ(c->getRowSize(), Size(194, 30));
    EXPECT_EQ(c->getList()->getViewSize(), Size(200, r.height));
    EXPECT_EQ(c->getList()->getPosition(), Point(0, -r.height));
    EXPECT_EQ(c->getDropButton()->getPosition(), Point(200, 15));
    // The label is centred in what the drop button leaves free: (200 - 20) / 2 = 90.
    EXPECT_EQ(c->getValueLabel()->getPosition(), Point(90, 15));
    c->removeFromParent();
  }
}

TEST_F(ZorComboBoxTest, TapOpensAndATapOnARowChoosesItOnce) {
  CZorComboBox* c = combo(8);
  // The middle of the box, well away from the drop button at its right end: the whole box reacts
  // to a tap.
  tap(200, 265);
  ASSERT_TRUE(c->isOpen());
  EXPECT_TRUE(c->getList()->isVisible());
  tapAt(row(c, 2));
  // Choosing a row changes the list's current cell and the box's index, but only one report may
  // come out of it.
  EXPECT_EQ(calls(), Lines{"4(I:2)"});
  EXPECT_FALSE(c->isOpen());
  EXPECT_FALSE(c->getList()->isVisible());
  EXPECT_EQ(c->getCurrentIndex(), 2);
  EXPECT_STREQ(c->getCurrentText(), "row 2");
  EXPECT_STREQ(c->getValueLabel()->GetText(), "row 2");
  EXPECT_TRUE(c->getItem(2)->getHighlight()->isVisible());

  // The row already chosen: nothing changes and the list stays open.
  tap(200, 265);
  tapAt(row(c, 2));
  EXPECT_EQ(calls().size(), 1u);
  EXPECT_TRUE(c->isOpen());

  // A touch outside box and list closes it and goes on to others.
  tap(450, 20);
  EXPECT_FALSE(c->isOpen());
}

TEST_F(ZorComboBoxTest, SetCurrentIndexReportsOnce) {
  CZorComboBox* c = combo(3);
  tap(200, 265);
  c->setCurrentIndex(1);  // the list's current cell changes: it closes, one report
  EXPECT_EQ(calls(), Lines{"4(I:1)"});
  EXPECT_FALSE(c->isOpen());
  // Setting the index that is already current still reports, unlike a tap on the chosen row, which
  // does nothing. The list sees no change in this case, so the report cannot depend on the list.
  c->setCurrentIndex(1);  // the same cell
  EXPECT_EQ(calls(), (Lines{"4(I:1)", "4(I:1)"}));
  c->setCurrentIndex(-1);
  EXPECT_EQ(calls().back(), "4(I:-1)");
  EXPECT_FALSE(c->getItem(1)->getHighlight()->isVisible());
  EXPECT_STREQ(c->getValueLabel()->GetText(), "row 1");  // the label keeps its text
  EXPECT_EQ(c->getCurrentIndex(), -1);
  EXPECT_EQ(c->getCurrentText(), nullptr);
  // With 3 rows, 7 is out of range and is treated as no choice, so the report carries -1 and not
  // 7.
  c->setCurrentIndex(7);
  EXPECT_EQ(calls().back(), "4(I:-1)");

  Recorder* r = new Recorder;  // a native target is held weakly: the test keeps it
  c->RegisterControlHandle(ComboBoxEventCurrentChange, r, &Recorder::id);
  c->setCurrentIndex(0);
  EXPECT_EQ(r->log, Lines{"id 0"});
  r->release();
}

TEST_F(ZorComboBoxTest, PressLeavingAndComingBackStillTaps) {
  CZorComboBox* c = combo(2);
  down(200, 265);
  step(2, 0.05f);
  EXPECT_FLOAT_EQ(c->getDropButton()->getScale(), 1.1f);
  // Above the box, whose top edge is at 280: the button shrinks back, but the press is not given
  // up.
  move(200, 350);
  step(2, 0.05f);
  EXPECT_FLOAT_EQ(c->getDropButton()->getScale(), 1.0f);
  move(210, 270);
  step(2, 0.05f);
  EXPECT_FLOAT_EQ(c->getDropButton()->getScale(), 1.1f);
  up(210, 270);
  EXPECT_TRUE(c->isOpen());

  // The list is open from the tap before, so the cancelled press has to leave it open as well as
  // end the press.
  down(200, 265);  // a cancel is not a tap
  cancel(200, 265);
  EXPECT_TRUE(c->isOpen());
  EXPECT_FALSE(c->isPressed());
}

TEST_F(ZorComboBoxTest, WhatDoesNotOpen) {
  CZorComboBox* empty = combo(0);
  tap(200, 265);
  EXPECT_FALSE(empty->isOpen());
  empty->removeFromParent();

  eng::Node* page = eng::Node::create();
  scene->addChild(page);
  // Only the page is hidden; the box itself is still marked visible, so it has to look at its
  // ancestors before it takes a touch.
  CZorComboBox* hidden = combo(3, "bar", page);
  page->setVisible(false);
  tap(200, 265);
  EXPECT_FALSE(hidden->isOpen());
  page->removeFromParent();

  CZorComboBox* disabled = combo(3);
  disabled->setEnabled(false);
  // The two drop buttons are swapped by the layout, so the change shows after a step.
  step();
  EXPECT_FALSE(disabled->getDropButton()->isVisible());
  EXPECT_TRUE(disabled->getDisabledDropButton()->isVisible());
  tap(200, 265);
  EXPECT_FALSE(disabled->isOpen());
  disabled->removeFromParent();

  // Without a scroll-bar frame there is no list: rows are still kept and chosen.
  CZorComboBox* listless = combo(2, "nothing");
  EXPECT_EQ(listless->getList(), nullptr);
  // With no scroll bar to subtract, a row is as wide as the box.
  EXPECT_EQ(listless->getRowSize(), Size(200, 30));
  tap(200, 265);
  EXPECT_FALSE(listless->isOpen());
  listless->setCurrentIndex(1);
  EXPECT_STREQ(listless->getValueLabel()->GetText(), "row 1");
  EXPECT_EQ(calls().back(), "4(I:1)");
}

TEST_F(ZorComboBoxTest, RowsKeepTheirValuesAndTheChoiceOutlivesClear) {
  CZorComboBox* c = combo(0);
  eng::StringObject* value = eng::StringObject::create("gold");
  c->AddItem("a", value);
  c->AddItem("b");
  // A null text still makes a row, so the count below is 3.
  c->AddItem(nullptr);
  EXPECT_EQ(c->count(), 2u);
  step();  // the value's pending release is gone: the row keeps it
  ASSERT_EQ(c->getItemValue(0), value);
  EXPECT_EQ(value->getString(), "gold");
  EXPECT_EQ(c->getItemValue(1), nullptr);
  EXPECT_EQ(c->getItemValue(2), nullptr);
  EXPECT_EQ(c->getItemText(-1), nullptr);
  c->setCurrentIndex(0);
  // Clearing drops the rows but not the choice: index, text and value go on describing the chosen
  // row, although the list no longer has a row 0.
  c->clear();
  step();
  EXPECT_EQ(c->count(), 0u);
  EXPECT_EQ(c->getList()->count(), 0u);
  EXPECT_EQ(c->getList()->getViewSize(), Size(200, 0));
  EXPECT_EQ(c->getCurrentIndex(), 0);
  EXPECT_EQ(c->getCurrentValue(), value);
  EXPECT_STREQ(c->getCurrentText(), "a");
}

TEST_F(ZorComboBoxTest, MissingPartsFailTheBox) {
  struct Row {
    const char *background, *button, *font;
    // Background, drop button and font are required. The second row asks for the frame's own size
    // from a frame that does not exist, which must fail in the same way as with a given size.
    Size size;
  } rows[] = {{"nothing", "btn", "sans", {200, 30}},
              {"nothing", "btn", "sans", {0, 0}},
              {"bg", "nothing", "sans", {200, 30}},
              {"bg", "btn", "no font", {200, 30}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.background + std::string(" ") + r.button + " " + r.font);
    EXPECT_EQ(CZorComboBox::create(r.background, r.size, r.button, "", "listbg", "bar", "sel", r.font, 14), nullptr);
  }
  // Size zero: the background frame's own size.
  CZorComboBox* c = CZorComboBox::create("bg", Size(), "btn", nullptr, "listbg", "bar", "sel", "sans", 14);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getContentSize(), Size(30, 30));
  EXPECT_EQ(c->getPosition(), Point(50, 400));
  // The frame for the disabled look is optional: a null name leaves that button out and the box is
  // still made.
  EXPECT_EQ(c->getDisabledDropButton(), nullptr);
}

}  // namespace
