/*
 * Checks the scene tree's basic node: placement and coordinate conversion, drawing order, entering
 * and leaving a running scene, schedules, ownership, and the world boxes used for hit tests.
 * Geometry and order tests build loose trees and call the methods directly, while tests of enter,
 * exit and schedules need a running scene and advance it with step(). Probe nodes log what happens
 * to them in a journal, so the order of its entries is what those tests compare. Ownership tests
 * compare reference counts, which depend on whether a node came from create() or from new.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "fixtures/EngineFixture.h"
#include "engine/MessageBox.h"
#include "engine/Node.h"
#include "engine/Scene.h"

using eng::Node;
using eng::Point;
using eng::Rect;
using eng::Size;

namespace {

class NodeTest : public enginetest::EngineTest {
protected:
  // Probes left in a scene may still write their exit lines while the engine is taken down, when a
  // test's local variable would already be gone.
  std::vector<std::string> journal;  // outlives the stage's teardown
};

// Records visits and enter/exit calls into a shared journal.
struct Probe : Node {
  std::vector<std::string>* journal;
  std::string name;
  static Probe* make(std::vector<std::string>* j, const std::string& n) {
    Probe* p = new Probe;
    p->journal = j;
    p->name = n;
    // The caller gets no reference of its own: a probe must be added to a parent or retained to
    // last beyond the next drain of the pool.
    return eng::autoreleased(p);
  }
  void draw() override { journal->push_back("draw " + name); }
  void onEnter() override {
    // The base call enters the children, so writing the line after it puts a child's entry before
    // its parent's.
    Node::onEnter();
    journal->push_back("enter " + name);
  }
  void onExit() override {
    // Written before the base call takes the children out, so a parent's exit line comes before
    // its child's.
    journal->push_back("exit " + name);
    Node::onExit();
  }
  void tick(float) { journal->push_back("tick " + name); }
};

// Allows a small error, because rotation goes through floating-point trigonometry.
void expectNear(const Point& got, const Point& want, const char* name) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << name;
  EXPECT_NEAR(got.y, want.y, 1e-3) << name;
}

TEST_F(NodeTest, WorldConversionsFollowPlacement) {
  // Here local and world name the same spot. With a centred anchor, half of 100 x 50 is taken from
  // (50, 50), leaving (0, 25), and the parent's (10, 20) makes (10, 45). Doubling x takes away 100
  // instead of 50, so x is 50 - 100 + 10 = -40. With rotation and scale, (0, 10) grows to (0, 20),
  // turns clockwise to (20, 0) and ends at (30, 20).
  struct Case {
    const char* name;
    Point position, anchor;
    float scaleX, scaleY, rotation;
    bool ignoreAnchor;
    Point local, world;
  };
  // A 100 x 50 node inside a parent at (10, 20).
  const Case cases[] = {
      {"plain", {5, 5}, {0, 0}, 1, 1, 0, false, {0, 0}, {15, 25}},
      {"centred anchor", {50, 50}, {0.5f, 0.5f}, 1, 1, 0, false, {0, 0}, {10, 45}},
      {"anchor ignored", {50, 50}, {0.5f, 0.5f}, 1, 1, 0, true, {0, 0}, {60, 70}},
      {"scaled about the anchor", {50, 50}, {0.5f, 0.5f}, 2, 1, 0, false, {0, 0}, {-40, 45}},
      {"rotated clockwise about the anchor", {0, 0}, {0, 0}, 1, 1, 90, false, {10, 0}, {10, 10}},
      {"rotation and scale", {0, 0}, {0, 0}, 2, 2, 90, false, {0, 10}, {30, 20}},
  };
  Node* parent = Node::create();
  parent->setPosition(10, 20);
  for (const Case& c : cases) {
    Node* n = Node::create();
    n->setContentSize(Size(100, 50));
    n->setAnchorPoint(c.anchor);
    n->setPosition(c.position);
    n->setScaleX(c.scaleX);
    n->setScaleY(c.scaleY);
    n->setRotation(c.rotation);
    n->ignoreAnchorPointForPosition(c.ignoreAnchor);
    parent->addChild(n);
    // Each case is checked in both directions, so the two conversions must be inverses of each
    // other.
    expectNear(n->convertToWorldSpace(c.local), c.world, c.name);
    expectNear(n->convertToNodeSpace(c.world), c.local, c.name);
    parent->removeChild(n);
  }
}

TEST_F(NodeTest, BoundingBoxIncludesTheNodesTransform) {
  Node* n = Node::create();
  n->setContentSize(Size(100, 50));
  n->setAnchorPoint(Point(0.5f, 0.5f));
  n->setPosition(200, 100);
  // The centre is at (200, 100), so the corner is 200 - 50 = 150 and 100 - 25 = 75.
  EXPECT_EQ(n->getBoundingBox(), Rect(150, 75, 100, 50));
  n->setScale(2);
  // Doubling grows the box about its anchor: the corner moves to (100, 50) while the centre stays.
  EXPECT_EQ(n->getBoundingBox(), Rect(100, 50, 200, 100));
  n->setScale(1);
  n->setRotation(90);
  // A quarter turn swaps width and height around the same centre: 200 - 25 = 175 and 100 - 50 =
  // 50.
  Rect r = n->getBoundingBox();
  EXPECT_NEAR(r.origin.x, 175, 1e-3);
  EXPECT_NEAR(r.origin.y, 50, 1e-3);
  EXPECT_NEAR(r.size.width, 50, 1e-3);
  EXPECT_NEAR(r.size.height, 100, 1e-3);
}

TEST_F(NodeTest, ChildrenDrawByZOrderThenArrival) {
  Probe* root = Probe::make(&journal, "root");
  root->addChild(Probe::make(&journal, "a"), 1);
  root->addChild(Probe::make(&journal, "b"), -1);
  root->addChild(Probe::make(&journal, "c"), 0);
  Probe* d = Probe::make(&journal, "d");
  root->addChild(d, 1);
  root->addChild(Probe::make(&journal, "e"), 0);
  // Children with negative z are drawn before their parent, the others after it. Equal z keeps the
  // order of adding: c before e, a before d.
  root->visit();
  EXPECT_EQ(journal, (std::vector<std::string>{"draw b", "draw root", "draw c", "draw e", "draw a", "draw d"}));

  // A reordered child arrives anew among its z-order, even when its z does not change.
  journal.clear();
  // The children are now in drawing order b, c, e, a, d, so index 1 is c. It keeps z 0 but moves
  // behind e.
  root->reorderChild(root->getChildren()[1], 0);  // "root"'s first z-0 child: c
  root->visit();
  EXPECT_EQ(journal, (std::vector<std::string>{"draw b", "draw root", "draw e", "draw c", "draw a", "draw d"}));

  // Tags: the first in drawing order wins.
  root->getChildren()[3]->setTag(7);  // a
  d->setTag(7);
  EXPECT_EQ(static_cast<Probe*>(root->getChildByTag(7))->name, "a");
  EXPECT_EQ(root->getChildByTag(99), nullptr);
}

TEST_F(NodeTest, InvisibleSubtreesAreNotVisited) {
  Probe* root = Probe::make(&journal, "root");
  Probe* hidden = Probe::make(&journal, "hidden");
  hidden->addChild(Probe::make(&journal, "child"));
  hidden->setVisible(false);
  root->addChild(hidden);
  // The child is itself visible, but it is skipped together with its hidden parent.
  root->visit();
  EXPECT_EQ(journal, (std::vector<std::string>{"draw root"}));
}

TEST_F(NodeTest, EnterAndExitFollowTheRunningTree) {
  eng::Scene* scene = eng::Scene::create();
  director()->runWithScene(scene);
  step();
  Probe* parent = Probe::make(&journal, "parent");
  // Added before the parent is in the scene, so neither enters until the parent joins it.
  parent->addChild(Probe::make(&journal, "child"));
  scene->addChild(parent);
  EXPECT_TRUE(parent->isRunning());
  EXPECT_EQ(journal, (std::vector<std::string>{"enter child", "enter parent"}));
  journal.clear();
  // Keeps the parent alive after the scene lets go of it, so its state can still be read.
  parent->retain();
  scene->removeChild(parent, false);
  EXPECT_FALSE(parent->isRunning());
  EXPECT_EQ(journal, (std::vector<std::string>{"exit parent", "exit child"}));
  parent->release();
}

TEST_F(NodeTest, SchedulesRunOnlyWhileRunningAndStopWithCleanup) {
  eng::Scene* scene = eng::Scene::create();
  director()->runWithScene(scene);
  step();
  Probe* p = Probe::make(&journal, "p");
  // The steps below drain the release pool while no parent holds the node, so the test needs its
  // own reference.
  p->retain();
  p->schedule(eng::method(&Probe::tick));  // not running yet: held
  step();
  EXPECT_TRUE(journal.empty());
  scene->addChild(p);
  // Drops the enter line, so the next check sees one frame alone: the schedule runs before
  // drawing.
  journal.clear();
  step();
  EXPECT_EQ(journal, (std::vector<std::string>{"tick p", "draw p"}));

  // Removed without cleanup: paused, and running again once re-added.
  scene->removeChild(p, false);
  journal.clear();
  step();
  EXPECT_TRUE(journal.empty());
  scene->addChild(p);
  step();
  EXPECT_EQ(journal.front(), "enter p");
  EXPECT_EQ(journal[1], "tick p");

  // Removed with cleanup: the schedule is gone for good.
  scene->removeChild(p, true);
  scene->addChild(p);
  journal.clear();
  step();
  EXPECT_EQ(journal, (std::vector<std::string>{"draw p"}));
  p->release();
}

TEST_F(NodeTest, ReleasingTheLastReferenceDetachesChildren) {
  // Both nodes come from new and not from the release pool, so the counts are exact: the child has
  // one reference from the test and one from its parent.
  Node* parent = new Node;
  Node* child = new Node;
  parent->addChild(child);
  EXPECT_EQ(child->retainCount(), 2u);
  parent->release();
  // The child outlives its parent, so its parent pointer must be cleared or it would point at a
  // destroyed node.
  EXPECT_EQ(child->getParent(), nullptr);
  EXPECT_EQ(child->retainCount(), 1u);
  child->release();
}

TEST_F(NodeTest, AddingANodeTwiceOrAnAncestorIsRefused) {
  eng::clearMessageBoxes();
  Node* a = Node::create();
  Node* b = Node::create();
  Node* c = Node::create();
  a->addChild(b);
  b->addChild(c);
  c->addChild(a);  // a loop
  c->addChild(c);
  Node* other = Node::create();
  other->addChild(b);  // b already has a parent
  EXPECT_EQ(a->getParent(), nullptr);
  EXPECT_EQ(c->getChildrenCount(), 0u);
  EXPECT_EQ(b->getParent(), a);
  EXPECT_EQ(other->getChildrenCount(), 0u);
  // One message for each refusal: the loop, the node added to itself and the second parent.
  EXPECT_EQ(eng::shownMessageBoxes().size(), 3u);
  // With a loop in the tree this call would recurse without end.
  a->visit();  // terminates
}

// What the control kit relies on: world boxes, clipping ancestors, hit tests.
struct HitCase {
  const char* name;
  Point point;
  bool hit;
};

TEST_F(NodeTest, HitTestHonoursTheNearestClippingAncestor) {
  Node* clip = Node::create();
  clip->setContentSize(Size(100, 100));
  clip->setPosition(50, 50);
  clip->setClippingToBounds(true);
  Node* holder = Node::create();  // not clipping: the clip above still counts
  clip->addChild(holder);
  Node* control = Node::create();
  control->setContentSize(Size(80, 40));
  control->setPosition(60, 10);  // world box (110, 60)-(190, 100), clip (50, 50)-(150, 150)
  holder->addChild(control);
  EXPECT_EQ(control->getBoundingBoxToWorld(), Rect(110, 60, 80, 40));
  // This is the whole box of the nearest clipping ancestor, not its overlap with the control.
  EXPECT_EQ(control->getVisibleBoxFromRoot(), Rect(50, 50, 100, 100));
  // A hit needs both boxes, which overlap from x 110 to 150 and from y 60 to 100. The edge at 150
  // belongs to them.
  const HitCase cases[] = {
      {"inside both", {120, 70}, true},
      {"on the clip's right edge", {150, 70}, true},
      {"inside the control, outside the clip", {160, 70}, false},
      {"inside the clip, outside the control", {100, 70}, false},
  };
  for (const HitCase& c : cases) EXPECT_EQ(control->hitTest(c.point), c.hit) << c.name;

  // Entirely outside the clip: hit nowhere, not even at (0, 0), which the zero rectangle holds.
  control->setPosition(200, 200);
  // The control now starts at (250, 250), so this point is inside it but outside the clip, which
  // ends at 150.
  EXPECT_FALSE(control->hitTest(Point(260, 260)));
  EXPECT_FALSE(control->hitTest(Point(0, 0)));
  EXPECT_FALSE(control->isCanDraw());
}

TEST_F(NodeTest, WorldBoxIgnoresScaleButHonoursTheAnchor) {
  Node* parent = Node::create();
  parent->setPosition(10, 10);
  parent->setScale(2);
  Node* n = Node::create();
  n->setContentSize(Size(20, 10));
  n->setAnchorPoint(Point(0.5f, 0.5f));
  n->setPosition(5, 5);
  n->setScale(3);
  parent->addChild(n);
  // The parent's scale applies to the child's position: 10 + 2 * 5 = 20.
  EXPECT_EQ(n->getPositionToWorld(), Point(20, 20));
  // Neither scale touches the size, which stays 20 x 10. The anchor takes off half of it, giving
  // 20 - 10 = 10 and 20 - 5 = 15.
  EXPECT_EQ(n->getBoundingBoxToWorld(), Rect(10, 15, 20, 10));
  n->ignoreAnchorPointForPosition(true);
  EXPECT_EQ(n->getBoundingBoxToWorld(), Rect(20, 20, 20, 10));
}

TEST_F(NodeTest, VisibilityAndEnablementFromTheRoot) {
  Node* root = Node::create();
  Node* mid = Node::create();
  Node* leaf = Node::create();
  root->addChild(mid);
  mid->addChild(leaf);
  EXPECT_TRUE(leaf->isVisibleFromRoot());
  EXPECT_TRUE(leaf->isEnabledFromRoot());
  // Each flag is changed on a different ancestor. The FromRoot checks take in the whole chain,
  // while the leaf's own flags stay true.
  root->setVisible(false);
  mid->setEnabled(false);
  EXPECT_FALSE(leaf->isVisibleFromRoot());
  EXPECT_FALSE(leaf->isEnabledFromRoot());
  EXPECT_TRUE(leaf->isVisible());
  EXPECT_TRUE(leaf->isEnabled());
  // A node whose world box is the zero rectangle is drawn whenever it is visible from the root.
  root->setVisible(true);
  Node* clip = Node::create();
  clip->setContentSize(Size(10, 10));
  clip->setPosition(100, 100);
  clip->setClippingToBounds(true);
  Node* zero = Node::create();
  // Cancels the clip's position, so the node lands at (0, 0) with no size. That is outside the
  // clip, and it can still be drawn.
  zero->setPosition(-100, -100);
  clip->addChild(zero);
  EXPECT_EQ(zero->getBoundingBoxToWorld(), Rect::zero());
  EXPECT_TRUE(zero->isCanDraw());
}

TEST_F(NodeTest, UserObjectsLiveAsLongAsTheNode) {
  Node* n = new Node;
  Node* attached = Node::create();
  n->addUserObject(attached);
  // One reference belongs to the release pool and one to the node it is attached to.
  EXPECT_EQ(attached->retainCount(), 2u);
  eng::ReleasePool::current().drain();
  EXPECT_EQ(attached->retainCount(), 1u);
  // An extra reference lets the count be read after the node is gone; destroying the node gives
  // back the one it held.
  attached->retain();
  n->release();
  EXPECT_EQ(attached->retainCount(), 1u);
  attached->release();
}

}  // namespace
