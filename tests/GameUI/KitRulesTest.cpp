// Rules every control of the kit keeps whatever a script or the game does around it: taken
// off the stage with a finger on it, it ends that touch as a cancel and works again once back;
// a child it made and a script removed counts as absent, never as freed memory.
#include <functional>
#include <gtest/gtest.h>
#include "GameUI/ListView/ListView.h"
#include "GameUI/ProgressBar.h"
#include "GameUI/ZorButton.h"
#include "GameUI/ZorComboBox.h"
#include "GameUI/ZorDragControl.h"
#include "GameUI/ZorMenu.h"
#include "GameUI/ZorPicker.h"
#include "GameUI/ZorSlider.h"
#include "GameUI/ZorSpriteBatch.h"
#include "GameUI/ZorSpriteJoint.h"
#include "GameUI/ZorSwitch.h"
#include "GameUI/ZorTabBar.h"
#include "KitFixture.h"
#include "engine/LabelSystemFont.h"
#include "fixtures/PelfFiles.h"

using namespace uitest;
using eng::Point;
using eng::Size;

namespace {

// Gives the tests a stage, fonts and sprite frames, so that every kind of control in the tables
// can be built from the same few names.
class KitRulesTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    // The tab bar loads this font by its path, so it is written into the memory back-end before a
    // bar is created. One glyph, 'A', is enough, since no test here looks at the drawn captions.
    zortest::PelfFont captions;  // the tab bar's own caption font
    captions.glyphs = {{'A', 0, 0, 0, 4, 4, 0, 0, 0, 0, 5}};
    installSans()->files["font/an_huang_zhengchang.pelf"] = zortest::writePelf(captions);
    // Only the sizes matter: f0 is the 100 x 40 background the touch points are computed from, f1
    // a narrower piece, and f2 and f3 are small 10 x 10 parts.
    addFrames({{"f0", Size(100, 40)}, {"f1", Size(20, 40)}, {"f2", Size(10, 10)}, {"f3", Size(10, 10)}});
  }
  // The base class takes down its stage first; the fonts and frames that controls on it refer to
  // go afterwards.
  void TearDown() override {
    UiTest::TearDown();
    dropFontsAndFrames();
  }
  // Puts the recorded calls on one line, separated by ";", so a table row can hold the expected
  // result as a plain string. No calls give "".
  static std::string joined(const Lines& lines) {
    std::string out;
    for (const auto& l : lines) out += (out.empty() ? "" : ";") + l;
    return out;
  }
};

// A 100 x 40 list of two 100 x 20 rows at (190, 140); taps report to script handler 10.
CListView* twoRows() {
  // Row 0 lies on top at y 160 to 180 and row 1 below it at y 140 to 160, so a tap at (240, 150)
  // reports index 1.
  CListView* l = CListView::create(Size(100, 40), Size(100, 20), ListViewTypeDirectionVertical, 1);
  l->setPosition(190, 140);
  for (int i = 0; i < 2; ++i) {
    eng::Node* row = eng::Node::create();
    row->setContentSize(Size(100, 20));
    l->addItem(row);
  }
  l->registerScriptEvent(ListViewEvent_Chicked, 10);
  return l;
}

// A tab bar of one tab (id 1) with both scroll buttons.
eng::Node* oneTab() {
  CZorTabBar* t = CZorTabBar::create(Size(200, 40), Size(100, 40), 0, "f0", "f0", "f0", "f0", "sans", "f2", "f3");
  t->addItem(1, "one", true);
  return t;
}

// A button with a number badge: background, badge sprite (tag 0) and label (tag 1).
eng::Node* badgedButton() {
  CZorButton* b = CZorButton::create("f0");
  b->SetCounter("f2", Point(1, 1), 3);
  return b;
}

// Every row goes through the same steps: touch, drag, leave the stage, lift the finger, return,
// and then make an ordinary gesture. The onLeaving text is empty in every row, so a cancel must
// not be reported to the script as a click or a change.
TEST_F(KitRulesTest, LeavingTheStageMidTouchEndsItAsACancel) {
  struct Row {
    const char* name;
    std::function<eng::Node*()> make;  // centred at (240, 160) unless it says otherwise
    Point to;                          // where the finger drags before the control leaves
    const char* onLeaving;             // what the cancel reports
    std::function<std::string(eng::Node*)> again;  // the ordinary gesture once back
    const char* expected;
  };
  const Row rows[] = {
      {"button",
       [] {
         // The button covers x 190 to 290, so the drag to x 245 stays on it. Lifting the finger
         // there would count as a click if the touch were still running.
         CZorButton* b = CZorButton::create("f0");
         b->setPosition(240, 160);
         b->RegisterControlHandle(ButtonEventChicked, 1);
         return b;
       },
       Point(245, 160), "",
       [this](eng::Node* n) {
         tap(240, 160);
         return std::string(static_cast<CZorButton*>(n)->isPressed() ? "pressed" : "up") + " " + joined(calls());
       },
       "up 1()"},
      {"combo box",
       [] {
         // With its corner at (190, 140) and a size of 100 x 40, the box has its centre at the
         // common touch point. After the cancel it must still be closed, because the later tap is
         // what opens it.
         CZorComboBox* c = CZorComboBox::create("f0", Size(100, 40), "f1", nullptr, "f0", "f2", "f3", "sans", 14);
         c->setPosition(190, 140);
         c->AddItem("copper");
         return c;
       },
       Point(245, 160), "",
       [](eng::Node* n) {
         tap(240, 160);
         return std::string(static_cast<CZorComboBox*>(n)->isOpen() ? "open" : "closed");
       },
       "open"},
      {"picker",
       [] {
         // The four cells are 40 wide and carry the ids 10 to 13. The repeated drag covers 60, a
         // cell and a half, and has to settle on 13, the last one added. A scroll left over from
         // the cancelled drag would end on another cell.
         CZorPicker* p = CZorPicker::create(Size(200, 100), Size(40, 40), nullptr);
         p->setPosition(240, 160);
         for (int i = 0; i < 4; ++i) {
           eng::Node* image = eng::Node::create();
           image->setContentSize(Size(40, 40));
           p->addItem(10 + i, image);
         }
         p->RegisterControlHandle(SelectChange, 3);
         p->setTouchEnabled(true);
         return p;
       },
       Point(300, 160), "",
       [](eng::Node* n) {
         down(240, 160);
         move(300, 160);
         up(300, 160);
         return std::to_string(static_cast<CZorPicker*>(n)->getCurrentID());
       },
       "13"},
      {"list view", [] { return twoRows(); }, Point(240, 170), "",
       [this](eng::Node*) {
         tap(240, 150);
         return joined(calls());
       },
       "10(I:1)"},
      {"drag control",
       [] {
         // This control has no picture, so its content size alone decides where it can be touched.
         CZorDragControl* d = CZorDragControl::create();
         d->setContentSize(Size(100, 40));
         d->setPosition(190, 140);
         d->RegisterControlHandle(DragClicked, 7);
         return d;
       },
       Point(245, 160), "",
       [this](eng::Node*) {
         tap(240, 160);
         return std::string(calls().empty() ? "no click" : "clicked");
       },
       "clicked"},
      {"slider",
       [] {
         CZorSlider* s = CZorSlider::createWithSprite(blankSprite(200, 20), blankSprite(200, 20), blankSprite(20, 30));
         s->setPosition(240, 160);
         s->RegisterControlHandle(SliderEvent_ValueChange, 5);
         // No new gesture follows for the slider: its check only reads that the thumb is no longer
         // held. The value handler is registered so that a change reported by the cancel would
         // show up in the calls.
         return s;
       },
       Point(300, 160), "",
       [](eng::Node* n) { return std::string(static_cast<CZorSlider*>(n)->isSelected() ? "held" : "free"); },
       "free"},
      {"switch",
       [] {
         CZorSwitch* s = CZorSwitch::createWithSprite(blankSprite(100, 20), blankSprite(20, 20));
         s->setPosition(240, 160);
         return s;
       },
       Point(280, 160), "",
       [](eng::Node* n) {
         // The drag went 40 to the right, but the cancelled switch has to be back with its thumb
         // at x 0 and not held. This is read after the steps that follow its return, so a sliding
         // thumb has had time to arrive.
         auto* s = static_cast<CZorSwitch*>(n);
         return std::to_string(int(s->getThumbSprite()->getPositionX())) + (s->isSelected() ? " held" : " free");
       },
       "0 free"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    eng::Node* control = row.make();
    // The stage's reference goes when the control is removed. This one keeps it alive while it is
    // off the stage, until the end of the row.
    eng::Retained keep(control);
    scene->addChild(control);
    step();
    down(240, 160);
    move(row.to.x, row.to.y);
    // Calls made by the press and the drag are dropped here, so what is compared below comes from
    // leaving the stage or from the finger lifting afterwards.
    script->calls.clear();
    // Passing false takes the control off the stage without cleanup, since it is going to be used
    // again.
    scene->removeChild(control, false);  // a cached panel closed by a timer or a reply
    // The finger lifts after the control has gone. The control must not take this as the end of
    // its own touch, which would report a click.
    up(row.to.x, row.to.y);
    EXPECT_EQ(joined(calls()), row.onLeaving);
    scene->addChild(control);
    // Three steps of 0.1 s let any movement that starts on the return run before the new gesture.
    // The calls are cleared after them, so only that gesture is counted.
    step(3, 0.1f);
    script->calls.clear();
    EXPECT_EQ(row.again(control), row.expected);
    // A touch still claimed here would mean that the cancelled one, or the new one, was never
    // given back to the dispatcher.
    EXPECT_EQ(dispatcher()->activeTouchCount(), 0u);
    step(3, 0.1f);
    // With cleanup this time, so that the next row starts on an empty stage with nothing of this
    // control still running.
    scene->removeChild(control, true);
  }
}

// Unlike the table above, no frame passes between the return to the stage and the tap, so a
// control cannot depend on a later update to clear its old touch.
TEST_F(KitRulesTest, TheGestureAfterComingBackReportsAsUsual) {
  CZorButton* b = CZorButton::create("f0");
  eng::Retained keepButton(b);
  b->setPosition(240, 160);
  b->RegisterControlHandle(ButtonEventChicked, 1);
  scene->addChild(b);
  step();
  down(240, 160);
  scene->removeChild(b, false);
  up(240, 160);
  scene->addChild(b);
  tap(240, 160);
  // The calls were not cleared since the button was made, so exactly one "1()" shows both that the
  // interrupted press reported nothing and that the new tap reported once.
  EXPECT_EQ(calls(), Lines{"1()"});

  CListView* l = twoRows();
  eng::Retained keepList(l);
  scene->addChild(l);
  step();
  down(240, 170);
  // The finger moves 10 down before the list leaves, so there is a started drag to forget. If it
  // were kept, the next tap could be taken for the rest of a scroll and not for a tap on row 1.
  move(240, 160);
  scene->removeChild(l, false);
  up(240, 160);
  scene->addChild(l);
  script->calls.clear();
  tap(240, 150);
  EXPECT_EQ(calls(), Lines{"10(I:1)"});
}

// Each row removes children the control made, the way a script can, then uses the control;
// under ASan a kept plain pointer shows as a use after free.
TEST_F(KitRulesTest, ChildrenAScriptRemovedCountAsAbsent) {
  struct Row {
    const char* name;
    std::function<eng::Node*()> make;
    std::function<void(eng::Node*)> remove;
    std::function<void(eng::Node*)> use;
  };
  // Removes every child at once, which is the hardest case: the control is left with nothing it
  // created.
  auto clearAll = [](eng::Node* n) { n->removeAllChildrenWithCleanup(true); };
  const Row rows[] = {
      {"button badge label",
       badgedButton,
       [](eng::Node* n) { n->removeChild(n->getChildByTag(1), true); },
       [](eng::Node* n) {
         // The badge sprite is still there and only its label is gone, so setting a number finds a
         // badge without a place to write.
         auto* b = static_cast<CZorButton*>(n);
         b->SetNumber(5, true);
         EXPECT_EQ(b->getCounterLabel(), nullptr);
       }},
      {"button background",
       badgedButton,
       clearAll,
       [](eng::Node* n) {
         // Moving the anchor and setting a number both deal with parts that are gone. With no
         // background left to measure, the button's size falls to 0 x 0.
         auto* b = static_cast<CZorButton*>(n);
         b->SetButtonAnchorPoint(Point(0, 0));
         b->SetNumber(5, false);
         step();
         EXPECT_EQ(b->getBackground(), nullptr);
         EXPECT_EQ(b->getContentSize(), Size(0, 0));
       }},
      {"combo box",
       [] {
         CZorComboBox* c = CZorComboBox::create("f0", Size(100, 40), "f1", "f1", "f0", "f2", "f3", "sans", 14);
         c->setPosition(190, 140);
         c->AddItem("copper");
         return c;
       },
       clearAll,
       [](eng::Node* n) {
         // Rows can still be added and chosen without the list or the caption. "gold" comes back
         // as the current text, so it is kept apart from the label that showed it. The taps try
         // both the disabled and the enabled state with no list to open.
         auto* c = static_cast<CZorComboBox*>(n);
         c->AddItem("gold");
         c->setCurrentIndex(1);
         c->setEnabled(false);
         tap(240, 160);
         c->setEnabled(true);
         tap(240, 160);
         step();
         EXPECT_EQ(c->getList(), nullptr);
         EXPECT_STREQ(c->getCurrentText(), "gold");
       }},
      {"combo box row",
       [] {
         CZorComboBox* c = CZorComboBox::create("f0", Size(100, 40), "f1", nullptr, "f0", "f2", "f3", "sans", 14);
         c->AddItem("copper");
         return c;
       },
       [](eng::Node* n) { static_cast<CZorComboBox*>(n)->getItem(0)->removeAllChildrenWithCleanup(true); },
       [](eng::Node* n) {
         // Here the row itself stays and only its contents are removed, so selecting it finds no
         // label or picture to change.
         static_cast<CZorComboBox*>(n)->setCurrentIndex(0);
         step();
       }},
      {"list view",
       [] {
         CListView* l = CListView::create(Size(100, 40), Size(100, 20), ListViewTypeDirectionVertical, 1, "f0", "f2", 4);
         l->setPosition(190, 140);
         return l;
       },
       clearAll,
       [](eng::Node* n) {
         // Adding rows, resizing, focusing and dragging all lead to layout or scrolling, where the
         // background and the scroll bar would normally be adjusted.
         auto* l = static_cast<CListView*>(n);
         for (int i = 0; i < 3; ++i) l->addItem(eng::Node::create());
         l->setViewSize(Size(100, 30));
         l->FoucuIndex(2);
         down(240, 150);
         move(240, 165);
         up(240, 165);
         step();
         EXPECT_EQ(l->getBackground(), nullptr);
         EXPECT_EQ(l->getScrollBar(), nullptr);
       }},
      {"tab bar",
       oneTab,
       clearAll,
       [](eng::Node* n) {
         // Tabs are added, chosen and removed by id although the list that would hold them is
         // gone.
         auto* t = static_cast<CZorTabBar*>(n);
         t->addItem(2, "two", true);
         t->setCurrentTab(2);
         t->removeItem(1);
         t->setClippingToBounds(true);
         step();
         EXPECT_EQ(t->getTabList(), nullptr);
         EXPECT_EQ(t->getLeftButton(), nullptr);
       }},
      {"tab button",
       oneTab,
       [](eng::Node* n) {
         CZorTabBar::CZorTabButton* tab = static_cast<CZorTabBar*>(n)->getTabItemNode(1);
         // A failed ASSERT leaves only this lambda, not the test, so the use step below looks the
         // tab up and checks it again.
         ASSERT_NE(tab, nullptr);
         tab->removeAllChildrenWithCleanup(true);
       },
       [](eng::Node* n) {
         auto* t = static_cast<CZorTabBar*>(n);
         CZorTabBar::CZorTabButton* tab = t->getTabItemNode(1);
         ASSERT_NE(tab, nullptr);
         // The tab's own node survives without its caption and images, so a new text and a
         // selection have nothing to show but must still be accepted.
         tab->setText("uno");
         t->setCurrentTab(1);
         step();
         EXPECT_EQ(tab->getCaption(), nullptr);
         EXPECT_EQ(tab->shownImage(), nullptr);
       }},
      {"picker item",
       [] {
         CZorPicker* p = CZorPicker::create(Size(200, 100), Size(40, 40), nullptr);
         p->addItem(1, eng::Node::create(), eng::Node::create(), eng::Node::create());
         return p;
       },
       [](eng::Node* n) { static_cast<CZorPicker*>(n)->getItem(1)->removeAllChildrenWithCleanup(true); },
       [](eng::Node* n) {
         // There is no value to compare: the row passes if selecting the item and laying it out
         // touch none of the three removed images.
         CZorPickerItem* item = static_cast<CZorPicker*>(n)->getItem(1);
         item->setSelected(true);
         item->UpdateLayout();
       }},
      {"pop-up menu",
       [] { return CZorMenu::create("f0", "sans", 14, Size(80, 20)); },
       clearAll,
       [](eng::Node* n) {
         auto* m = static_cast<CZorMenu*>(n);
         EXPECT_EQ(m->getBackground(), nullptr);
         // A menu without its background still creates and returns a new button.
         EXPECT_NE(m->addButton(1, "Go"), nullptr);
         step();
       }},
      {"tiled panel",
       [] {
         ZorSpriteBatch* b = ZorSpriteBatch::create(Size(100, 100), Size(10, 10));
         b->SetTyped(ZorSpriteBatch_Pos, ZorSpriteBatchChild_Nor);
         b->CalculateSize();
         b->CreateSpriteBatch(false, "f2");
         return b;
       },
       clearAll,
       [](eng::Node* n) {
         auto* b = static_cast<ZorSpriteBatch*>(n);
         // Adding a cell needs the batch node that held the tiles. With it gone, the call must do
         // nothing and not bring the node back.
         b->AddCell(Size(), eng::Rect(), Point(5, 6));
         EXPECT_EQ(b->getBatchNode(), nullptr);
       }},
      {"mirrored joint",
       [] { return ZorSpriteJoint::create(ZorSpriteType2H, "f2"); },
       clearAll,
       [](eng::Node* n) {
         auto* j = static_cast<ZorSpriteJoint*>(n);
         // Building the mirrored half again must not recreate the batch node either.
         j->CreateMirrorNode();
         EXPECT_EQ(j->getBatchNode(), nullptr);
       }},
      {"progress bar",
       [] { return CProgressBar::create(blankSprite(100, 10), blankSprite(100, 10), true); },
       clearAll,
       [](eng::Node* n) {
         auto* p = static_cast<CProgressBar*>(n);
         // The percentage and midpoint belong to the removed timer, so setting them has no effect
         // and the midpoint reads as Point().
         p->setPercentage(50);
         p->setMidpoint(Point(0, 0));
         EXPECT_EQ(p->getTimer(), nullptr);
         EXPECT_EQ(p->getMidpoint(), Point());
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    eng::Node* control = row.make();
    ASSERT_NE(control, nullptr);
    eng::Retained keep(control);
    scene->addChild(control);
    step();
    row.remove(control);
    // The control itself is held by keep, but its removed children are not, so a pointer kept to
    // one of them is stale from here on.
    step();  // whatever was removed is freed by now
    row.use(control);
    scene->removeChild(control, true);
  }
}

}  // namespace
