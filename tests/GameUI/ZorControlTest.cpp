/*
 * Tests what the interface controls have in common: one handler per event, native or script, with
 * packed arguments; enabling and touch checks along the chain of parents; layout put off until
 * drawing; and the passing on of colour. Most tests register a handler on a Probe, fire an event
 * by hand and compare the log. Objects made with create() have a release pending that a step
 * carries out, so a test that steps must retain its control or put it in the scene.
 */
#include <gtest/gtest.h>
#include "GameUI/ZorControl.h"
#include "UiFixture.h"
#include "engine/Factory.h"
#include "engine/Layer.h"

using namespace uitest;
using eng::Point;
using eng::Size;

namespace {

// Republishes fireControlEvent() for the tests, so that an event can be fired without a touch, and
// counts the layouts that are really run.
class Probe : public CZorControl {
public:
  static Probe* create() { return eng::createWith<Probe>(); }
  using CZorControl::fireControlEvent;
  int layouts = 0;
  void UpdateLayout() override {
    CZorControl::UpdateLayout();
    ++layouts;
  }
  bool touchBegan(eng::Touch* t) override { return CZorControl::touchBegan(t); }
};

class ZorControlTest : public UiTest {};

TEST_F(ZorControlTest, FiringPacksArgumentsAndPassesSelf) {
  // Neither object is retained or put in the scene; both last through the loop because no step
  // runs in this test.
  Probe* c = Probe::create();
  eng::Object* other = eng::Node::create();
  struct Case {
    const char* name;
    bool passSelf;
    int args;  // 0, 1 (other) or 2 (other, 7)
    Lines expected;
  };
  const std::string self = obj(c), o = obj(other);
  const Case cases[] = {
      {"no value", false, 0, {"5()"}},
      {"no value, pass self", true, 0, {"5(" + self + ")"}},
      {"one value", false, 1, {"5(" + o + ")"}},
      {"two values, pass self", true, 2, {"5(" + self + "," + o + ",I:7)"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    script->calls.clear();
    // Each round registers for event 1 again and so replaces the record of the round before,
    // including its choice to pass the control itself as first argument.
    c->RegisterControlHandle(1, 5, k.passSelf);
    if (k.args == 0) c->fireControlEvent(1);
    if (k.args == 1) c->fireControlEvent(1, other);
    if (k.args == 2) c->fireControlEvent(1, other, 7);
    EXPECT_EQ(calls(), k.expected);
  }
}

TEST_F(ZorControlTest, OneHandlerPerEventOfEitherKind) {
  Probe* c = Probe::create();
  auto* rec = new Recorder;
  c->RegisterControlHandle(2, rec, &Recorder::one);
  EXPECT_EQ(c->GetControlFunObject(2), rec);
  // Zero is the answer when no script handler is registered for the event.
  EXPECT_EQ(c->GetSpriptControlHandle(2), 0);
  // The cast fixes the argument's type as a plain object pointer; a native handler runs only when
  // the types fired match those it was registered with.
  c->fireControlEvent(2, static_cast<eng::Object*>(c));
  EXPECT_EQ(rec->log, Lines{"one " + obj(c)});

  // A script record replaces the native one: only the script runs.
  c->RegisterControlHandle(2, 8);
  c->fireControlEvent(2, static_cast<eng::Object*>(c));
  EXPECT_EQ(rec->log.size(), 1u);
  EXPECT_EQ(calls(), Lines{"8(" + obj(c) + ")"});
  EXPECT_EQ(c->GetControlFunObject(2), nullptr);
  EXPECT_EQ(c->GetControlFun(2), nullptr);

  // Removing an id without a record changes nothing.
  c->UnRegisterControlHandle(40);
  EXPECT_EQ(c->GetSpriptControlHandle(2), 8);
  rec->release();
}

TEST_F(ZorControlTest, NativeHandlerWithOtherParametersIsNotCalled) {
  Probe* c = Probe::create();
  auto* rec = new Recorder;
  c->RegisterControlHandle(3, rec, &Recorder::xy);
  c->fireControlEvent(3, 7);  // an int where (float, float) was registered
  EXPECT_TRUE(rec->log.empty());
  c->fireControlEvent(3, 1.0f, 2.0f);
  EXPECT_EQ(rec->log, Lines{"xy 1 2"});
  rec->release();
}

TEST_F(ZorControlTest, DestroyedNativeTargetIsSkipped) {
  Probe* c = Probe::create();
  auto* rec = new Recorder;
  c->RegisterControlHandle(1, rec, &Recorder::none);
  // The test held the only count, so this destroys the target while its record is still
  // registered.
  rec->release();  // gone; the control must not call into it
  EXPECT_EQ(c->GetControlFunObject(1), nullptr);
  // There is nothing left to compare: the test passes if the call returns without touching the
  // dead target.
  c->fireControlEvent(1);
}

TEST_F(ZorControlTest, ScriptIdsAreGivenBackWhenReplacedRemovedOrDestroyed) {
  Probe* c = Probe::create();
  // Keeps the control past the release pending from create(), so that the test decides when it
  // dies.
  c->retain();
  c->RegisterControlHandle(1, 11);
  c->RegisterControlHandle(1, 12);  // replaces 11
  c->RegisterControlHandle(2, 13);
  c->RegisterControlHandle(3, 14);
  auto* rec = new Recorder;
  c->RegisterControlHandle(2, rec, &Recorder::none);  // a native record replaces 13
  c->UnRegisterControlHandle(3);                      // 14
  EXPECT_EQ(script->removedHandlers, (std::vector<int>{11, 13, 14}));
  c->release();  // 12 goes with the control
  // The release above leaves the count that create() put up for release; it goes in this step, and
  // only then does the control give back 12.
  step();
  EXPECT_EQ(script->removedHandlers, (std::vector<int>{11, 13, 14, 12}));
  rec->release();
}

TEST_F(ZorControlTest, DisabledAncestorRefusesTouchesAndMarksItsLayout) {
  Probe* parent = Probe::create();
  Probe* child = Probe::create();
  child->setContentSize(Size(100, 100));
  child->registerScriptTouchHandler(9);  // the layer's hook records what the check claims
  // The handler is called only for touches the control accepts, so its lines show the result of
  // the enabled check: 0 for the press and 2 for the release.
  child->setTouchEnabled(true);
  parent->addChild(child);
  scene->addChild(parent);
  step();
  tap(50, 50);
  EXPECT_EQ(script->lines, (Lines{"touch 0", "touch 2"}));
  EXPECT_FALSE(parent->isLayoutDirty());
  parent->setEnabled(false);
  EXPECT_TRUE(parent->isLayoutDirty());
  script->lines.clear();
  // The child is still enabled itself. It refuses the touch because its parent is disabled.
  tap(50, 50);
  EXPECT_TRUE(script->lines.empty());
}

TEST_F(ZorControlTest, LayoutRunsOnceAtTheNextDrawing) {
  Probe* c = Probe::create();
  scene->addChild(c);
  step();
  // The first drawing may already have run a layout, so the test counts from here and not from
  // zero.
  int before = c->layouts;
  c->setSelected(true);
  c->needsLayout();
  c->setEnabled(true);
  EXPECT_EQ(c->layouts, before);
  step();
  // The requests above were gathered into a single layout, and the frame after it runs none
  // because nothing is pending any more.
  EXPECT_EQ(c->layouts, before + 1);
  step();
  EXPECT_EQ(c->layouts, before + 1);
}

TEST_F(ZorControlTest, ColourGoesToDirectChildrenOnly) {
  CGUILayer* layer = CGUILayer::create();
  eng::LayerColor* child = eng::LayerColor::create(eng::Color4B(0, 0, 0, 0), 10, 10);
  eng::Node* plain = eng::Node::create();
  // Sits under a plain node, one level too deep: the layer sets its direct children and does not
  // go on through them.
  eng::LayerColor* grandchild = eng::LayerColor::create(eng::Color4B(0, 0, 0, 0), 10, 10);
  plain->addChild(grandchild);
  layer->addChild(child);
  layer->addChild(plain);
  layer->setColor(eng::Color3B(1, 2, 3));
  layer->setOpacity(40);
  layer->setOpacityModifyRGB(true);
  EXPECT_EQ(child->getColor(), eng::Color3B(1, 2, 3));
  EXPECT_EQ(child->getOpacity(), 40);
  EXPECT_TRUE(child->isOpacityModifyRGB());
  EXPECT_EQ(grandchild->getColor(), eng::Color3B(0, 0, 0));
  EXPECT_EQ(grandchild->getOpacity(), 0);
  EXPECT_EQ(layer->getColor(), eng::Color3B(1, 2, 3));
}

TEST_F(ZorControlTest, PointInsideUsesTheBoxInTheParent) {
  eng::Node* parent = eng::Node::create();
  parent->setPosition(100, 100);
  parent->setScale(2);
  Probe* c = Probe::create();
  c->setContentSize(Size(10, 10));
  c->setPosition(5, 5);
  parent->addChild(c);
  scene->addChild(parent);
  EXPECT_TRUE(c->isPointInside(Point(111, 111)));
  // The box (5, 5) - (15, 15) doubles and shifts by 100 to (110, 110) - (130, 130) in the world.
  // This point lies exactly on the corner, so the edge counts as inside.
  EXPECT_TRUE(c->isPointInside(Point(130, 130)));
  EXPECT_FALSE(c->isPointInside(Point(131, 131)));
  EXPECT_TRUE(c->hasVisibleParents());
  // Hiding the parent leaves the control's own visible flag alone, so the check has to walk up the
  // parents.
  parent->setVisible(false);
  EXPECT_FALSE(c->hasVisibleParents());
}

}  // namespace
