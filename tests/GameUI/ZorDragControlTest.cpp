/*
 * Plays drags between controls and compares the events they report. A press that is held long
 * enough makes its control the manager's source and fires DragBegin; the handler may name a node,
 * which the manager shows in the main scene and moves with the finger until the drag ends.
 * Controls that accept the drag's type are told when it enters and when it is dropped on them. The
 * fixture numbers script handlers as base + event, so 203 and 205 are events 3 and 5 of the
 * control with base 200. The manager is shared by all tests, so each test hands it the current
 * scene first.
 */
#include <gtest/gtest.h>
#include "GameUI/ZorDragControl.h"
#include "GameUI/ZorTouchMask.h"
#include "UiFixture.h"

using namespace uitest;
using eng::Point;
using eng::Size;

namespace {

// Native handlers for the drag tests: DragBegin chooses the node to show, DragMoveing may take
// the source off the stage.
class DragScript : public eng::Object {
public:
  eng::Node* show = eng::Node::create();  // kept by the script, as a script's local would be
  bool removeOnMove = false;
  DragScript() { show->retain(); }
  ~DragScript() override { show->release(); }
  void begin(CZorDragEvent* e) { e->setDragNode(show); }
  void moving(CZorDragEvent* e) {
    (void)e;
    // Takes the source away in the middle of its own event, the hardest moment for it to go.
    if (removeOnMove && source) source->removeFromParent();
  }
  // Not retained, so it must be set only while the control is alive.
  CZorDragControl* source = nullptr;
};

class ZorDragControlTest : public UiTest {
protected:
  CZorDragManager* manager = CZorDragManager::shread();
  void SetUp() override {
    UiTest::SetUp();
    manager->setMainScene(scene);
  }
  // A 100 x 100 drag control at (x, 0) reporting event E to script handler base + E.
  CZorDragControl* control(float x, int base) {
    CZorDragControl* c = CZorDragControl::create();
    c->setContentSize(Size(100, 100));
    c->setPosition(x, 0);
    // Every event gets a handler, so an unexpected one shows up in the calls too. A test that
    // registers a native handler for an event removes that number from the log.
    for (int e = DragBegin; e <= DragClicked; ++e) c->RegisterControlHandle(e, base + e);
    scene->addChild(c);
    return c;
  }
  // Just long enough for the long press to fire; a move or release before this does not count as a
  // drag.
  static void hold() { step(1, 0.11f); }
};

TEST_F(ZorDragControlTest, TapsWithoutADrag) {
  CZorDragControl* a = control(0, 100);
  const std::string A = obj(a), ev = obj(a->getDragEvent());
  tap(50, 50);
  // Waits past the long-press time after the release: a timer left running would add a DragBegin
  // to the calls.
  step(1, 0.2f);
  EXPECT_EQ(calls(), (Lines{"107(" + A + ")", "102(" + ev + ")"}));

  // Out of the box before the long press and back in: still a tap, no drag.
  script->calls.clear();
  down(50, 50);
  // x = 150 is outside the box, which ends at 100. No time passes between the moves, so the long
  // press has not come yet.
  move(150, 50);
  move(50, 50);
  step(1, 0.2f);
  up(50, 50);
  EXPECT_EQ(calls(), (Lines{"107(" + A + ")", "102(" + ev + ")"}));
}

TEST_F(ZorDragControlTest, HoldAndReleaseOnTheSpot) {
  CZorDragControl* a = control(0, 100);
  const std::string ev = obj(a->getDragEvent());
  down(50, 50);
  hold();
  up(50, 50);
  // Once the long press has fired, the release is no longer a click, so 107 is missing.
  EXPECT_EQ(calls(), (Lines{"100(" + ev + ")", "106(" + ev + ")", "102(" + ev + ")"}));
}

TEST_F(ZorDragControlTest, DropOnATargetShowsAndRemovesTheNode) {
  CZorDragControl* a = control(0, 100);
  CZorDragControl* b = control(200, 200);
  // The first number is the type that targets compare with what they accept; the second is a value
  // carried along for whoever handles the event.
  a->setDragType(2, 77);
  b->setAcceptDrag(2);
  auto* s = new DragScript;
  a->RegisterControlHandle(DragBegin, s, &DragScript::begin);
  const std::string B = obj(b), ev = obj(a->getDragEvent());
  down(50, 50);
  hold();
  EXPECT_EQ(scene->getChildByTag(1024), s->show);
  EXPECT_FLOAT_EQ(s->show->getScale(), 1.5f);
  move(250, 50);
  EXPECT_EQ(s->show->getPosition(), Point(250, 50));
  up(250, 50);
  // The target hears of the entry (203) and the drop (205) before the source gets its closing
  // events. DragBegin is absent because the native handler took its place.
  EXPECT_EQ(calls(), (Lines{"101(" + ev + ")", "203(" + B + "," + ev + ")", "205(" + B + "," + ev + ")",
                            "106(" + ev + ")", "102(" + ev + ")"}));
  EXPECT_EQ(scene->getChildByTag(1024), nullptr);
  EXPECT_EQ(a->getDragEvent()->getValue(), 77);
  s->release();
}

TEST_F(ZorDragControlTest, WhichTypesATargetAccepts) {
  struct Case {
    int dragType, acceptType;
    bool enters;
  };
  // An accepted type of 0 takes the drag of type 2; the other rows succeed only when both numbers
  // are equal, so -1 matches -1 but not 2.
  const Case cases[] = {{2, 0, true}, {-1, -1, true}, {2, -1, false}, {2, 3, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.dragType) + " onto " + std::to_string(k.acceptType));
    CZorDragControl* a = control(0, 100);
    CZorDragControl* b = control(200, 200);
    a->setDragType(k.dragType, 0);
    b->setAcceptDrag(k.acceptType);
    script->calls.clear();
    down(50, 50);
    hold();
    move(250, 50);
    up(250, 50);
    bool entered = false;
    for (const auto& c : script->calls) entered |= c.handler == 203;
    EXPECT_EQ(entered, k.enters);
    // The next case puts its controls in the same places, and an old target could otherwise answer
    // first.
    a->removeFromParent();
    b->removeFromParent();
  }
}

TEST_F(ZorDragControlTest, CancelStopsThePressAndEndsTheDragWithoutADrop) {
  CZorDragControl* a = control(0, 100);
  CZorDragControl* b = control(200, 200);
  b->setAcceptDrag(0);
  auto* s = new DragScript;
  a->RegisterControlHandle(DragBegin, s, &DragScript::begin);
  const std::string B = obj(b), ev = obj(a->getDragEvent());

  down(50, 50);
  cancel(50, 50);
  step(1, 0.2f);  // the long press must not come any more
  // A cancelled press closes with 102 alone: no click, and no DragBegin although the long-press
  // time has passed.
  EXPECT_EQ(calls(), (Lines{"102(" + ev + ")"}));
  EXPECT_FALSE(a->isTouchActive());

  script->calls.clear();
  down(50, 50);
  hold();
  move(250, 50);
  // Cancelled right over a target that had been entered: neither the drop (205) nor the source's
  // 106 may follow, and the shown node and the source must still be cleared.
  cancel(250, 50);
  EXPECT_EQ(calls(), (Lines{"101(" + ev + ")", "203(" + B + "," + ev + ")", "102(" + ev + ")"}));
  EXPECT_EQ(scene->getChildByTag(1024), nullptr);
  EXPECT_EQ(manager->getSource(), nullptr);
  EXPECT_FALSE(a->isDragging());
  s->release();
}

TEST_F(ZorDragControlTest, ASecondSourceDoesNotEndTheFirstDrag) {
  CZorDragControl* a = control(0, 100);
  CZorDragControl* c = control(100, 300);
  CZorDragControl* b = control(200, 200);
  b->setAcceptDrag(0);
  auto* s = new DragScript;
  a->RegisterControlHandle(DragBegin, s, &DragScript::begin);
  down(50, 50, 1);
  hold();
  down(150, 50, 2);
  hold();  // c's own long press: it reports DragBegin, the manager keeps a
  EXPECT_EQ(manager->getSource(), a);
  // The end of the second press must not clear a drag that belongs to another control.
  up(150, 50, 2);
  EXPECT_EQ(manager->getSource(), a);
  EXPECT_EQ(scene->getChildByTag(1024), s->show);
  script->calls.clear();
  move(250, 50, 1);
  up(250, 50, 1);
  int accepted = 0;
  for (const auto& k : script->calls) accepted += k.handler == 205;
  EXPECT_EQ(accepted, 1);
  (void)c;
  s->release();
}

TEST_F(ZorDragControlTest, TargetsInCreationOrderAndOnlyVisibleOnes) {
  // Both targets cover the same area. The one created first gets the drop, though the other was
  // added to the scene later; hiding the first lets the second have it.
  CZorDragControl* a = control(0, 100);
  CZorDragControl* first = control(200, 200);
  CZorDragControl* second = control(200, 300);
  first->setAcceptDrag(0);
  second->setAcceptDrag(0);
  (void)a;
  for (bool hideFirst : {false, true}) {
    SCOPED_TRACE(hideFirst);
    first->setVisible(!hideFirst);
    script->calls.clear();
    down(50, 50);
    hold();
    move(250, 50);
    up(250, 50);
    Lines handlers;
    for (const auto& k : script->calls)
      if (k.handler % 100 == DragAccept) handlers.push_back(std::to_string(k.handler));
    EXPECT_EQ(handlers, Lines{hideFirst ? "305" : "205"});
  }
}

TEST_F(ZorDragControlTest, ClickOnlyControlReportsMoves) {
  CZorDragControl* a = control(0, 100);
  a->setDragEanble(false);
  const std::string A = obj(a), ev = obj(a->getDragEvent());
  // With dragging switched off the moves are reported at once, one 101 for each, without waiting
  // for a long press, and the release still counts as a click.
  down(50, 50);
  move(55, 50);
  move(60, 50);
  up(60, 50);
  EXPECT_EQ(calls(), (Lines{"101(" + ev + ")", "101(" + ev + ")", "107(" + A + ")", "102(" + ev + ")"}));
}

TEST_F(ZorDragControlTest, SourceTakenOffTheStageEndsTheDrag) {
  CZorDragControl* a = control(0, 100);
  auto* s = new DragScript;
  s->source = a;
  s->removeOnMove = true;
  a->RegisterControlHandle(DragBegin, s, &DragScript::begin);
  a->RegisterControlHandle(DragMoveing, s, &DragScript::moving);
  down(50, 50);
  hold();
  move(60, 50);
  step();
  EXPECT_EQ(manager->getSource(), nullptr);
  EXPECT_EQ(scene->getChildByTag(1024), nullptr);
  // The finger goes up after its control has left the scene and the drag is over, which has to
  // pass without effect.
  up(60, 50);
  s->release();
}

}  // namespace

namespace {
TEST_F(ZorDragControlTest, PressRightAfterATapStillStartsADrag) {
  CZorDragControl* a = control(0, 100);
  const std::string ev = obj(a->getDragEvent());
  tap(50, 50);
  script->calls.clear();
  // No step lies between the tap and this press, so anything the tap left for a later frame is
  // still pending and must not cancel the new long press.
  down(50, 50);
  hold();
  up(50, 50);
  EXPECT_EQ(calls(), (Lines{"100(" + ev + ")", "106(" + ev + ")", "102(" + ev + ")"}));
}
}  // namespace

namespace {
TEST_F(ZorDragControlTest, ManagerForgetsASceneAndAMaskThatAreGone) {
  eng::Scene* other = eng::Scene::create();
  manager->setMainScene(other);
  CZorTouchMask* mask = CZorTouchMask::create();
  manager->setTouchMask(mask);
  // The manager holds both weakly: it must not keep them alive, and it must answer null once they
  // are gone.
  step();  // both gone: nothing kept them
  EXPECT_EQ(manager->getMainScene(), nullptr);
  EXPECT_EQ(manager->getTouchMask(), nullptr);
  CZorDragControl* a = control(0, 100);
  auto* s = new DragScript;
  a->RegisterControlHandle(DragBegin, s, &DragScript::begin);
  down(50, 50);
  hold();
  // The drag itself does not depend on a scene: the source is taken and later released as usual,
  // and just the showing of the node is left out.
  EXPECT_EQ(manager->getSource(), a);
  EXPECT_EQ(manager->getShownNode(), nullptr);  // no scene to show it on
  up(50, 50);
  EXPECT_EQ(manager->getSource(), nullptr);
  s->release();
}
}  // namespace
