/*
 * Drives a button with simulated touches and checks which state it is in, which visual it shows,
 * which handlers it calls and how it sizes itself. The fixture's button() builds one at a fixed
 * place, puts it in the scene and steps once, because size and shown visual are settled by a
 * layout that runs with a frame and not by the setters. Touches are given in world coordinates;
 * the state can be read right after one, while the shown visual is read after a further step.
 * Script handlers leave "id(arguments)" entries in calls(), and native ones write to the log of
 * their own target object.
 */
#include <gtest/gtest.h>
#include "GameUI/ZorButton.h"
#include "KitFixture.h"
#include "UiFixture.h"
#include "engine/LabelSystemFont.h"
#include "engine/TextureCache.h"
#include "fixtures/PelfFiles.h"
#include "pelFont/LabelPelBFont.h"
#include "pelFont/LabelPelFont.h"

using namespace uitest;
using eng::Point;
using eng::Size;

namespace {

// Records the delegate calls as text.
class ButtonDelegate : public eng::Object, public CZorButtonDelegate {
public:
  Lines log;
  void onTouchChick(CZorButton* b) override { log.push_back("chick " + obj(b)); }
  void onTouchChecked(CZorButton* b, bool checked) override {
    log.push_back("checked " + obj(b) + (checked ? " 1" : " 0"));
  }
};

// Frames "frame60x30" and "badge8x6" (trimmed from 10 x 10); DejaVu Sans installed as "sans".
class ZorButtonTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    // Kept so that a test can add files to the same in-memory resources, as the bitmap font test
    // does.
    resources = installSans();
    addFrames({{"frame60x30", Size(60, 30)}});
    // The stored part is 8 x 6 while the full picture is 10 x 10, so a test can tell which of the
    // two sizes the button uses for a badge.
    eng::SpriteFrameCache::shared()->addSpriteFrame(
        eng::SpriteFrame::createWithTexture(eng::autoreleased(new eng::Texture2D), eng::Rect(0, 40, 8, 6), false,
                                            Point(1, 0), Size(10, 10)),
        "badge8x6");
  }
  void TearDown() override {
    dropFontsAndFrames();
    UiTest::TearDown();
  }
  zortest::MemoryResources* resources = nullptr;
  // A node with a size and nothing to draw is enough as a visual here, since these tests look only
  // at sizes, positions and which holder is shown.
  static eng::Node* box(float w, float h) {
    eng::Node* n = eng::Node::create();
    n->setContentSize(Size(w, h));
    return n;
  }
  // A 100 x 40 button at (100, 100) - (200, 140) with a visual for each given state.
  CZorButton* button(std::initializer_list<int> states = {ButtonState_Normal, ButtonState_Down}) {
    // The size passed here does not last: after the step the content size follows the visuals, 100
    // x 40, or 0 x 0 when no state has one.
    CZorButton* b = CZorButton::create(Size(10, 10));
    for (int s : states) b->SetState(s, ButtonStateType_Node, box(100, 40));
    b->setPosition(100, 100);
    scene->addChild(b);
    // Runs the pending layout, so that the button has its real size before a test aims a touch at
    // it.
    step();
    return b;
  }
};

TEST_F(ZorButtonTest, PressSlidingOffAndBackClicksOnlyWhenReleasedInside) {
  struct Row {
    const char* name;
    std::vector<Point> moves;
    Point end;
    // Holds one entry more than moves, because the state after the press is recorded first.
    std::vector<int> states;  // after the press and after each move
    size_t clicks;
  } rows[] = {
      {"off and back", {{300, 120}, {150, 120}}, {150, 120}, {ButtonState_Down, ButtonState_Normal, ButtonState_Down}, 1},
      {"off", {{300, 120}}, {300, 120}, {ButtonState_Down, ButtonState_Normal}, 0},
      {"inside", {{190, 130}}, {190, 130}, {ButtonState_Down, ButtonState_Down}, 1},
  };
  // In the "off" row the move to x = 300 passes the right edge at 200, so the state falls back to
  // normal and the release there gives no click. The "off and back" row returns to 150 and clicks
  // once.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CZorButton* b = button();
    b->RegisterControlHandle(ButtonEventChicked, 5);
    // The script engine's record runs on across rows, so it is emptied for the click count below
    // to belong to this row alone.
    script->calls.clear();
    down(150, 120);
    // Read without a step: a press changes the state at once, and only the visual waits for the
    // next frame.
    std::vector<int> seen{b->getCurrentState()};
    for (Point p : row.moves) {
      move(p.x, p.y);
      step();
      EXPECT_EQ(b->getShownState(), b->getState(b->getCurrentState()));
      seen.push_back(b->getCurrentState());
    }
    up(row.end.x, row.end.y);
    EXPECT_EQ(seen, row.states);
    EXPECT_EQ(calls().size(), row.clicks);
    EXPECT_EQ(b->getCurrentState(), ButtonState_Normal);
    // The next row puts its button in the same place; one left behind could take that row's touch.
    b->removeFromParent();
  }
}

TEST_F(ZorButtonTest, CheckBoxReportsTheClickThenTheCheckedValue) {
  CZorButton* b = button({ButtonState_Normal, ButtonState_Down, ButtonState_Selected});
  // The test owns this count until the release further down. The button does not keep the delegate
  // alive, which the last tap relies on.
  ButtonDelegate* d = new ButtonDelegate;
  b->setDelegate(d);
  b->EnableCheckBox(true);
  b->EnableZoomTouchDown(true);
  b->RegisterControlHandle(ButtonEventChicked, 5, true);
  Recorder* r = new Recorder;  // a native target is held weakly: the test keeps it
  b->RegisterControlHandle(ButtonEventChecked, r, &Recorder::id);  // a bool is not an int: never called
  tap(150, 120);
  step();
  EXPECT_TRUE(b->isSelected());
  EXPECT_EQ(b->getShownState(), b->getState(ButtonState_Selected));
  // The script record replaces the native one for this event. The first tap therefore left only a
  // 5 in the calls, and the second adds a 5 and then a 6 with false, as it unchecks the box.
  b->RegisterControlHandle(ButtonEventChecked, 6, true);
  tap(150, 120);
  step();
  EXPECT_FALSE(b->isSelected());
  EXPECT_EQ(calls(), (Lines{"5(" + obj(b) + ")", "5(" + obj(b) + ")", "6(" + obj(b) + ",B:false)"}));
  EXPECT_EQ(d->log, (Lines{"chick " + obj(b), "checked " + obj(b) + " 1", "chick " + obj(b), "checked " + obj(b) + " 0"}));
  EXPECT_TRUE(r->log.empty());
  r->release();
  d->release();
  tap(150, 120);  // a delegate that is gone is not called
  step();

  // A selected checkbox does not zoom.
  b->setSelected(true);
  // The previous tap has already checked the box; setting it again states outright what the zoom
  // check depends on.
  down(150, 120);
  step(2, 0.05f);
  EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
  up(150, 120);
}

TEST_F(ZorButtonTest, ZoomIsRelativeToTheScaleAtPress) {
  CZorButton* b = button();
  b->EnableZoomTouchDown(true);
  b->setScale(2.0f);
  down(150, 120);
  step(2, 0.05f);
  // The zoom multiplies the scale found at the press: 2.0 x 1.1 = 2.2. Adding a fixed 0.1 would
  // give 2.1.
  EXPECT_FLOAT_EQ(b->getScale(), 2.2f);
  move(400, 300);  // off: back towards the scale of the press
  // Deliberately too short for the zoom-out to finish, so the finger returns while the scale is
  // still between 2.2 and 2.0.
  step(1, 0.02f);
  // Taking the base from the scale of this moment would overshoot: from 2.1, for example, the zoom
  // would end at 2.31 and the release would not come back to 2.
  move(150, 120);  // on again while the zoom-out runs: the base is still 2
  step(2, 0.05f);
  EXPECT_FLOAT_EQ(b->getScale(), 2.2f);
  up(150, 120);
  step(2, 0.05f);
  EXPECT_FLOAT_EQ(b->getScale(), 2.0f);
}

TEST_F(ZorButtonTest, DisabledButtonRefusesAndShowsItsVisual) {
  CZorButton* b = button({ButtonState_Normal, ButtonState_Down, ButtonState_Disabled});
  b->RegisterControlHandle(ButtonEventChicked, 5);
  b->setEnabled(false);
  step();
  EXPECT_EQ(b->getShownState(), b->getState(ButtonState_Disabled));
  tap(150, 120);
  EXPECT_FALSE(b->isPressed());

  // Disabled during a press: un-pressed at the next move, no click at the end.
  b->setEnabled(true);
  down(150, 120);
  EXPECT_TRUE(b->isPressed());
  b->setEnabled(false);
  move(151, 120);
  EXPECT_FALSE(b->isPressed());
  up(151, 120);
  // Covers both halves of the test so far: the tap on the disabled button and the press that was
  // interrupted.
  EXPECT_TRUE(calls().empty());

  // Without a disabled visual the normal one shows.
  CZorButton* plain = button();
  plain->setEnabled(false);
  step();
  // The state and the visual are separate answers: the state is disabled even though the button
  // has to borrow the normal visual to show something.
  EXPECT_EQ(plain->getCurrentState(), ButtonState_Disabled);
  EXPECT_EQ(plain->getShownState(), plain->getState(ButtonState_Normal));
}

TEST_F(ZorButtonTest, CancelledTouchUnpressesWithoutAClick) {
  CZorButton* b = button();
  b->RegisterControlHandle(ButtonEventChicked, 5);
  down(150, 120);
  cancel(150, 120);
  EXPECT_FALSE(b->isPressed());
  EXPECT_TRUE(calls().empty());
  // A different touch id is used, so a button still bound to the cancelled touch would be found
  // out here.
  tap(150, 120, 2);  // takes the next touch
  EXPECT_EQ(calls().size(), 1u);
}

TEST_F(ZorButtonTest, SizeComesFromTheVisualsAndTheFrameOfAPlainNode) {
  // No visual, no background: size 0, never inside.
  CZorButton* empty = button({});
  EXPECT_EQ(empty->getContentSize(), Size(0, 0));
  // The point would be inside if the 10 x 10 given to create had survived, as that box would reach
  // from 100 to 110 on both axes.
  EXPECT_FALSE(empty->isPointInside(Point(101, 101)));

  // A label on a frame: the frame's 60 x 30, centred on the button anchor.
  CZorButton* b = CZorButton::create();
  ASSERT_TRUE(b->SetStateLabel(ButtonState_Normal, "frame60x30", "Arial", 12, "OK", eng::Color3B(255, 0, 0)));
  b->setPosition(100, 100);
  scene->addChild(b);
  b->RegisterControlHandle(ButtonEventChicked, 5);
  step();
  EXPECT_EQ(b->getContentSize(), Size(60, 30));
  EXPECT_EQ(b->getShownState()->getPosition(), Point(30, 15));
  // Close to the top-right corner of the box (100, 100) - (160, 130), so it hits only if the touch
  // area has taken the full size of the frame.
  tap(155, 125);
  EXPECT_EQ(calls().size(), 1u);

  // A larger background wins; the anchor moves visual and background together.
  CZorButton* bg = CZorButton::create("frame60x30");
  // Taller but narrower than the background, to show that the size is the larger of the two on
  // each axis separately: 60 from the 60 x 30 background and 50 from this 20 x 50 visual.
  bg->SetState(ButtonState_Normal, ButtonStateType_Node, box(20, 50));
  bg->SetButtonAnchorPoint(Point(0, 1));
  scene->addChild(bg);
  step();
  EXPECT_EQ(bg->getContentSize(), Size(60, 50));
  // The anchor is a fraction of the button's size: (0 x 60, 1 x 50) = (0, 50).
  EXPECT_EQ(bg->getBackground()->getPosition(), Point(0, 50));
  EXPECT_EQ(bg->getShownState()->getPosition(), Point(0, 50));
}

TEST_F(ZorButtonTest, LabelsItMakesAreOwnedByTheirVisualsOnly) {
  CZorButton* b = button();
  ASSERT_TRUE(b->SetStatePelLabel(ButtonState_Down, "", "sans", 16, "Go", eng::Color3B(1, 2, 3),
                                  eng::Color3B(0, 0, 0)));
  // A visual is a child of its state's holder and carries the state number as its tag, which is
  // how it is found here.
  auto* label = dynamic_cast<LabelPelFont*>(b->getState(ButtonState_Down)->getChildByTag(ButtonState_Down));
  ASSERT_NE(label, nullptr);
  // No step has run since the label was made, so a release still pending from its creation would
  // show as a count of 2.
  EXPECT_EQ(label->retainCount(), 1u);  // the holder's
  EXPECT_STREQ(label->GetText(), "Go");
  EXPECT_EQ(b->getState(ButtonState_Down)->getKind(), ButtonStateType_PelLabel);
  EXPECT_FALSE(b->SetStatePelLabel(ButtonState_Down, "", "no such font", 16, "Go", eng::Color3B(), eng::Color3B()));

  // Replacing a state's visual reuses its holder.
  CZorButtonState* holder = b->getState(ButtonState_Down);
  ASSERT_TRUE(b->SetStateSprite(ButtonState_Down, "frame60x30"));
  EXPECT_EQ(b->getState(ButtonState_Down), holder);
  // The old label is gone and not merely covered by the new sprite.
  EXPECT_EQ(holder->getChildrenCount(), 1u);
  EXPECT_EQ(holder->getContentSize(), Size(60, 30));
  EXPECT_FALSE(b->SetStateSprite(ButtonState_Down, "missing"));

  // A text sprite goes on top of an existing holder only.
  EXPECT_TRUE(b->SetStateTextSprite(ButtonState_Down, "badge8x6"));
  // Two children also prove that the failed call above left the frame sprite in place; had it
  // emptied the holder first, the count would be 1.
  EXPECT_EQ(holder->getChildrenCount(), 2u);
  // The result is true although nothing is added: a state without a holder is passed over, not
  // reported as a failure.
  EXPECT_TRUE(b->SetStateTextSprite(ButtonState_Selected, "badge8x6"));
  EXPECT_EQ(b->getState(ButtonState_Selected), nullptr);
}

TEST_F(ZorButtonTest, BitmapLabelOnAFrame) {
  zortest::PelfFont font;
  font.glyphs = {{'A', 0, 0, 0, 6, 6, 0, 0, 0, 0, 7}};
  resources->files["font/button.pelf"] = zortest::writePelf(font);
  // A blank texture goes into the shared cache under this name, so the test needs no image file
  // for the font.
  eng::TextureCache::shared()->addTexture(eng::autoreleased(new eng::Texture2D), "font/button_0.png");
  CZorButton* b = button();
  ASSERT_TRUE(b->SetStateBmpLabel(ButtonState_Normal, "frame60x30", "font/button.pelf", "AA"));
  step();
  EXPECT_EQ(b->getState(ButtonState_Normal)->getKind(), ButtonStateType_BmpLabel);
  EXPECT_EQ(b->getContentSize(), Size(60, 30));  // the frame's size, not the plain node's zero
  // The visual is a plain node holding frame and label side by side, so the label has to be picked
  // out of its children by type.
  eng::Node* visual = b->getState(ButtonState_Normal)->getChildByTag(ButtonState_Normal);
  LabelPelBFont* label = nullptr;
  for (eng::Node* child : visual->getChildren())
    if (auto* l = dynamic_cast<LabelPelBFont*>(child)) label = l;
  ASSERT_NE(label, nullptr);
  EXPECT_STREQ(label->GetText(), "AA");
  EXPECT_FALSE(b->SetStateBmpLabel(ButtonState_Down, "", "font/none.pelf", "A"));
  // The texture cache is shared, so the texture added above is taken out again before other tests
  // run.
  eng::TextureCache::shared()->removeAllTextures();
}

TEST_F(ZorButtonTest, BadgeAndBackground) {
  CZorButton* b = button();
  // The point is a fraction of the button's size, so (1, 1) on 100 x 40 puts the badge at (100,
  // 40).
  ASSERT_TRUE(b->SetCounter("badge8x6", Point(1, 1), 5));
  step();
  eng::LabelSystemFont* label = b->getCounterLabel();
  EXPECT_EQ(label->getString(), "5");
  EXPECT_EQ(label->getPosition(), Point(100, 40));  // the top-right corner
  EXPECT_EQ(b->getCounterBackground()->getPosition(), Point(100, 40));
  EXPECT_EQ(b->getCounterBackground()->getContentSize(), Size(8, 6));  // trimmed
  // Hiding leaves the text alone: the 7 is not taken over and the label still reads "5" until a
  // call that shows the badge.
  b->SetNumber(7, false);
  EXPECT_FALSE(label->isVisible());
  EXPECT_FALSE(b->getCounterBackground()->isVisible());
  EXPECT_EQ(label->getString(), "5");
  b->SetNumber(7);
  EXPECT_TRUE(label->isVisible());
  EXPECT_EQ(label->getString(), "7");
  ASSERT_TRUE(b->SetCounter("", Point(0, 0), 1));  // replaces the badge
  EXPECT_EQ(b->getCounterBackground(), nullptr);
  // The old label and the old badge background must both have left; with them still attached the
  // count would be 5.
  EXPECT_EQ(b->getChildrenCount(), 3u);  // two holders and the label

  eng::Node* bg = box(10, 10);
  EXPECT_TRUE(b->SetBackground(bg));
  step();
  EXPECT_FALSE(b->isLayoutDirty());
  // Setting the same node again returns false because nothing is exchanged, yet it still asks for
  // a new layout. The step and the check before it make sure that the request comes from this
  // call.
  EXPECT_FALSE(b->SetBackground(bg));
  EXPECT_TRUE(b->isLayoutDirty());
  EXPECT_EQ(b->getChildByTag(CZorButton::kBackgroundTag), bg);
  // The cast gives null the node type, which settles the choice of overload. A null node takes the
  // background away.
  EXPECT_TRUE(b->SetBackground(static_cast<eng::Node*>(nullptr)));
  EXPECT_EQ(b->getChildByTag(CZorButton::kBackgroundTag), nullptr);
}

TEST_F(ZorButtonTest, SubMenuCollapsesWhenCheckedAndExpandsWhenUnchecked) {
  CZorButton* b = button();
  b->EnableCheckBox(true);
  eng::Node* entries[2] = {box(10, 10), box(10, 10)};
  entries[0]->setPosition(100, 200);
  entries[1]->setPosition(100, 250);
  for (eng::Node* e : entries) {
    scene->addChild(e);
    b->AddMenuNode(e);
  }
  // The collapsed position is the button's own, (100, 100), and the entries are hidden once they
  // have arrived.
  tap(150, 120);  // checked: collapse onto the button
  step(2, 0.2f);
  for (eng::Node* e : entries) {
    EXPECT_EQ(e->getPosition(), Point(100, 100));
    EXPECT_FALSE(e->isVisible());
  }
  tap(150, 120);  // unchecked: expand back
  // Checked before any step: an entry must be visible from the start of its way back, not only at
  // the end.
  EXPECT_TRUE(entries[1]->isVisible());
  step(2, 0.2f);
  EXPECT_EQ(entries[1]->getPosition(), Point(100, 250));

  // The first argument chooses collapse and the second turns the animation off, so the positions
  // are right without a step. Selected goes with collapsed here, just as after a tap.
  b->ExpandMenu(false, false);  // at once, and the button becomes selected
  EXPECT_TRUE(b->isSelected());
  EXPECT_EQ(entries[0]->getPosition(), Point(100, 100));
  entries[1]->removeFromParent();  // an entry that goes is skipped
  // Clearing the menu puts the remaining entry back at its expanded place, so it does not stay
  // stuck under the button. The removed entry is not looked at again, as it may no longer exist.
  b->ClearMenuNode();
  EXPECT_EQ(entries[0]->getPosition(), Point(100, 200));
}

}  // namespace
