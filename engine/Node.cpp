/*
 * Keeps a tree of reference-counted nodes and carries enter, exit, cleanup and drawing calls down
 * through it. Setters mark the cached transform or the child order as stale, and the work is done
 * when a transform is asked for or the children are listed or visited. Handlers may change the
 * tree in the middle of a walk, so notifications run over a retained snapshot and removal looks
 * the child up again afterwards. Schedules and actions live in the scheduler and action manager,
 * which the node retains; it pauses, resumes and removes its own entries there as it enters,
 * leaves and dies.
 */
#include "engine/Node.h"
#include <algorithm>
#include <cmath>
#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Array.h"
#include "engine/Director.h"
#include "engine/Factory.h"
#include "engine/GLView.h"
#include "engine/MatrixStack.h"
#include "engine/ScriptEngineInterface.h"
#include "engine/Touch.h"
#include "engine/Log.h"

namespace eng {

namespace {
// One counter serves all nodes, so two siblings never share an arrival number and equal z-orders
// still have a definite order.
uint64_t g_arrival = 0;

// Calls fn on every child of a snapshot, each retained for its call: handlers may add,
// remove or destroy siblings.
template <class Fn>
void forEachChild(const std::vector<Node*>& children, Fn fn) {
  if (children.empty()) return;
  std::vector<Node*> snapshot(children);
  // The whole snapshot is retained before the first call, since that call may release a later
  // sibling. A child removed meanwhile still gets its call; one added meanwhile is not in the
  // snapshot.
  for (Node* c : snapshot) c->retain();
  for (Node* c : snapshot) fn(c);
  for (Node* c : snapshot) c->release();
}
}  // namespace

Node* Node::create() { return createWith<Node>(); }

Node::Node() : m_scriptType(ScriptEngineManager::currentScriptType()) {
  Director* director = Director::shared();
  m_scheduler = director->getScheduler();
  // The node holds its own references because its destructor still needs both managers to remove
  // its entries.
  m_scheduler->retain();
  m_actionManager = director->getActionManager();
  m_actionManager->retain();
  m_userObjects = new Array;
}

Node::~Node() {
  unregisterAllScriptEvent();
  unregisterScriptHandler();
  m_actionManager->removeAllActionsFromTarget(this);
  m_scheduler->unscheduleAllForTarget(this);
  for (Node* c : m_children) {
    // A child may outlive this node through another reference, so it must not keep a pointer to a
    // destroyed parent.
    c->m_parent = nullptr;
    c->release();
  }
  m_children.clear();
  m_userObjects->release();
  m_actionManager->release();
  m_scheduler->release();
}

void Node::setZOrder(int z) {
  // The parent has to learn of the change to sort again, so it does the assignment and also renews
  // the arrival number. Without a parent the value is just stored.
  if (m_parent)
    m_parent->reorderChild(this, z);
  else
    m_zOrder = z;
}

void Node::setScaleX(float s) { m_scaleX = s; setTransformDirty(); }
void Node::setScaleY(float s) { m_scaleY = s; setTransformDirty(); }
void Node::setScale(float s) { m_scaleX = m_scaleY = s; setTransformDirty(); }
void Node::setPosition(const Point& p) { m_position = p; setTransformDirty(); }
void Node::setRotation(float degrees) { m_rotation = degrees; setTransformDirty(); }
void Node::ignoreAnchorPointForPosition(bool ignore) { m_ignoreAnchor = ignore; setTransformDirty(); }

void Node::setAnchorPoint(const Point& p) {
  m_anchorPoint = p;
  // The anchor in points depends on both size and fraction, so this setter and setContentSize each
  // recompute it and may be called in either order. Size 40 by 20 with anchor (0.5, 0.5) gives
  // (20, 10).
  m_anchorInPoints = Point(m_contentSize.width * p.x, m_contentSize.height * p.y);
  setTransformDirty();
}

void Node::setContentSize(const Size& s) {
  m_contentSize = s;
  m_anchorInPoints = Point(s.width * m_anchorPoint.x, s.height * m_anchorPoint.y);
  setTransformDirty();
}

// ---- tree

void Node::addChild(Node* child, int zOrder, int tag) {
  ENG_ASSERT(child != nullptr);
  if (!child) return;
  bool ancestor = false;  // adding an ancestor would make the tree a loop
  // The walk starts at this node itself, so adding a node to itself is refused too.
  for (Node* n = this; n && !ancestor; n = n->m_parent) ancestor = n == child;
  ENG_ASSERT(child->m_parent == nullptr && !ancestor);
  if (child->m_parent || ancestor) return;
  child->retain();
  child->m_zOrder = zOrder;
  child->m_tag = tag;
  child->m_arrival = ++g_arrival;
  child->m_parent = this;
  m_children.push_back(child);
  m_childrenDirty = true;
  // A running parent brings the child in at once. This comes last, so that handlers find the child
  // linked and listed.
  if (m_running) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
}

Node* Node::getChildByTag(int tag) const {
  Node* found = nullptr;
  for (Node* c : m_children) {
    if (c->m_tag != tag) continue;
    // Drawing order without sorting a const node: lowest (z, arrival) wins.
    if (!found || c->m_zOrder < found->m_zOrder ||
        (c->m_zOrder == found->m_zOrder && c->m_arrival < found->m_arrival))
      found = c;
  }
  return found;
}

const std::vector<Node*>& Node::getChildren() {
  // Sorting waits until the order is needed, so a run of additions costs one sort. The caller gets
  // the live list, which later additions and removals change.
  sortAllChildren();
  return m_children;
}

void Node::sortAllChildren() {
  if (!m_childrenDirty) return;
  std::stable_sort(m_children.begin(), m_children.end(), [](const Node* a, const Node* b) {
    if (a->m_zOrder != b->m_zOrder) return a->m_zOrder < b->m_zOrder;
    return a->m_arrival < b->m_arrival;
  });
  m_childrenDirty = false;
}

void Node::detachChild(Node* child, size_t index, bool cleanup) {
  if (m_running) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  if (cleanup) child->cleanup();
  // onExit handlers may have moved things around: find the child again.
  if (index >= m_children.size() || m_children[index] != child) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    // A handler has already removed the child and given back its reference, so releasing here
    // would be one too many.
    if (it == m_children.end()) return;
    index = static_cast<size_t>(it - m_children.begin());
  }
  // The parent pointer and the list entry go before the release, which may destroy the child.
  child->m_parent = nullptr;
  m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(index));
  child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child) return;
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it == m_children.end()) return;
  detachChild(child, static_cast<size_t>(it - m_children.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
  if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  std::vector<Node*> children;
  // The list is emptied first, so a handler that calls removeChild on this node finds nothing and
  // cannot release a child twice.
  children.swap(m_children);
  for (Node* c : children) {
    if (m_running) {
      c->onExitTransitionDidStart();
      c->onExit();
    }
    if (cleanup) c->cleanup();
    c->m_parent = nullptr;
    c->release();
  }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (m_parent) m_parent->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int zOrder) {
  if (!child || child->m_parent != this) return;
  child->m_zOrder = zOrder;
  // The arrival is renewed even at an unchanged z-order. With A (1) and B (2) both at z 0,
  // reordering A to 0 gives it a later number and it is drawn after B.
  child->m_arrival = ++g_arrival;
  m_childrenDirty = true;
}

// ---- running state

void Node::onEnter() {
  // Set before the children are entered: a child added by a handler is missing from the snapshot,
  // and addChild enters it because the node already counts as running.
  m_running = true;
  resumeSchedulerAndActions();
  forEachChild(m_children, [](Node* c) { c->onEnter(); });
  notifyScript(kNodeOnEnter);
}

void Node::onEnterTransitionDidFinish() {
  forEachChild(m_children, [](Node* c) { c->onEnterTransitionDidFinish(); });
  notifyScript(kNodeOnEnterTransitionDidFinish);
}

void Node::onExitTransitionDidStart() {
  forEachChild(m_children, [](Node* c) { c->onExitTransitionDidStart(); });
  notifyScript(kNodeOnExitTransitionDidStart);
}

void Node::onExit() {
  pauseSchedulerAndActions();
  // Cleared before the children leave, so a child removed by a handler during the walk is not also
  // sent onExit by detachChild.
  m_running = false;
  notifyScript(kNodeOnExit);
  forEachChild(m_children, [](Node* c) { c->onExit(); });
}

void Node::cleanup() {
  stopAllActions();
  unscheduleAllSelectors();
  forEachChild(m_children, [](Node* c) { c->cleanup(); });
}

void Node::notifyScript(int kind) {
  // Handler 0 means none is registered.
  if (m_scriptHandler.get() == 0) return;
  if (ScriptEngineInterface* engine = ScriptEngineManager::shared()->getScriptEngine())
    engine->executeNodeEvent(this, kind);
}

// ---- drawing

void Node::transform() { MatrixStack::modelView().multiply(nodeToParentTransform()); }

void Node::visit() {
  if (!isCanDraw()) return;
  MatrixStack& mv = MatrixStack::modelView();
  mv.push();
  transform();
  // Must follow transform, because the clip box is computed from the model-view top.
  beforeDraw();
  sortAllChildren();
  size_t i = 0;
  for (; i < m_children.size() && m_children[i]->m_zOrder < 0; ++i) {
    Node* c = m_children[i];
    // Visiting may remove the child from the tree; this reference keeps it alive until its visit
    // returns.
    Retained keep(c);
    c->visit();
  }
  draw();
  // The index has to be found again after sorting. With z-orders -1 and 0 it stands at 1; if draw
  // adds a child at -2, the order becomes -2, -1, 0 and the index 2. Keeping 1 would draw the -1
  // child twice. The new -2 child waits for the next visit.
  if (m_childrenDirty) {  // drawing laid out new children
    sortAllChildren();
    for (i = 0; i < m_children.size() && m_children[i]->m_zOrder < 0;) ++i;
  }
  for (; i < m_children.size(); ++i) {
    Node* c = m_children[i];
    Retained keep(c);
    c->visit();
  }
  afterDraw();
  mv.pop();
}

void Node::beforeDraw() {
  if (!m_clipping) return;
  GLView* view = Director::shared()->getOpenGLView();
  if (!view) return;
  // The model-view top is the node's own world transform here, every ancestor's scale included.
  const Mat4& mv = MatrixStack::modelView().top();
  float w = m_contentSize.width, h = m_contentSize.height;
  Rect box(mv.apply(Point(0, 0)), Size());
  // All four corners are taken in, so a rotated node is clipped to the upright box around it.
  for (const Point& corner : {Point(w, 0), Point(0, h), Point(w, h)}) {
    Point p = mv.apply(corner);
    box.superimposed(Rect(p, Size()));
  }
  view->pushScissorInPoints(box);
  // Remembers that a push took place, so afterDraw pops to match it even if the clipping flag
  // changes during drawing.
  m_scissorOn = true;
}

void Node::afterDraw() {
  if (!m_scissorOn) return;
  m_scissorOn = false;
  if (GLView* view = Director::shared()->getOpenGLView()) view->popScissor();
}

// ---- boxes and conversions

AffineTransform Node::nodeToParentTransform() {
  if (!m_transformDirty) return m_transform;
  Point at = m_position;
  // Adding the anchor offset here cancels the subtraction at the end, so at scale 1 without
  // rotation the corner lands on the position.
  if (m_ignoreAnchor) at = at + m_anchorInPoints;
  AffineTransform t = AffineTransform::identity().translated(at.x, at.y);
  if (m_rotation != 0) t = t.rotated(-m_rotation * static_cast<float>(M_PI) / 180.0f);
  if (m_scaleX != 1 || m_scaleY != 1) t = t.scaled(m_scaleX, m_scaleY);
  // The last step applies to a point first: the anchor moves to the origin, then come scale,
  // rotation and position. With position (100, 50), anchor offset (10, 5) and scale 2, the corner
  // (0, 0) goes to (-10, -5), (-20, -10) and finally (80, 40), while the anchor lands on (100,
  // 50).
  if (m_anchorInPoints.x != 0 || m_anchorInPoints.y != 0) t = t.translated(-m_anchorInPoints.x, -m_anchorInPoints.y);
  m_transform = t;
  m_transformDirty = false;
  return t;
}

AffineTransform Node::nodeToWorldTransform() {
  AffineTransform t = nodeToParentTransform();
  for (Node* p = m_parent; p; p = p->m_parent) t = p->nodeToParentTransform().after(t);
  return t;
}

Rect Node::getBoundingBox() {
  return nodeToParentTransform().apply(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

Point Node::convertTouchToNodeSpace(Touch* touch) { return convertToNodeSpace(touch->getLocation()); }
Point Node::convertTouchToNodeSpaceAR(Touch* touch) { return convertToNodeSpaceAR(touch->getLocation()); }

Point Node::getPositionToWorld() {
  // The position is given in the parent's space, so the parent's transform applies and the node's
  // own does not.
  return m_parent ? m_parent->convertToWorldSpace(m_position) : m_position;
}

Rect Node::getBoundingBoxToWorld() {
  Point p = getPositionToWorld();
  if (!m_ignoreAnchor)
    p = p - Point(m_contentSize.width * m_anchorPoint.x, m_contentSize.height * m_anchorPoint.y);
  return Rect(p, m_contentSize);
}

// The zero rectangle stands for no clipping, which the callers test for.
Rect Node::getVisibleBox() { return m_clipping ? getBoundingBoxToWorld() : Rect::zero(); }

Rect Node::getVisibleBoxFromRoot() {
  // Begins with the node itself, so its own clip counts before an ancestor's.
  for (Node* n = this; n; n = n->m_parent) {
    Rect box = n->getVisibleBox();
    if (box != Rect::zero()) return box;
  }
  return Rect::zero();
}

bool Node::isVisibleFromRoot() {
  if (!m_visible) return false;
  for (Node* p = m_parent; p; p = p->m_parent)
    if (!p->isVisible()) return false;
  return true;
}

bool Node::isEnabledFromRoot() {
  if (!m_enabled) return false;
  for (Node* p = m_parent; p; p = p->m_parent)
    if (!p->isEnabled()) return false;
  return true;
}

bool Node::hitTest(const Point& point) {
  Rect box = getBoundingBoxToWorld();
  Rect clip = getVisibleBoxFromRoot();
  if (clip != Rect::zero()) {
    box = intersection(box, clip);
    // Nothing of the node lies inside its clip: the empty overlap must not hold (0, 0).
    if (box == Rect::zero()) return false;
  }
  return box.containsPoint(point);
}

bool Node::isCanDraw() {
  if (!isVisibleFromRoot()) return false;
  Rect box = getBoundingBoxToWorld();
  // With an all-zero box, or without a clip below, there is nothing to compare and the node is
  // drawn.
  if (box == Rect::zero()) return true;
  Rect clip = getVisibleBoxFromRoot();
  if (clip == Rect::zero()) return true;
  return box.intersectsRect(clip);
}

void Node::addUserObject(Object* object) {
  if (object) m_userObjects->addObject(object);
}

// ---- schedules and actions

void Node::setScheduler(Scheduler* scheduler) {
  if (!scheduler || scheduler == m_scheduler) return;
  // Schedules are dropped, not carried over; the caller must schedule again on the new one.
  m_scheduler->unscheduleAllForTarget(this);
  scheduler->retain();
  m_scheduler->release();
  m_scheduler = scheduler;
}

void Node::scheduleUpdateWithPriority(int priority) {
  // On a node that is not running the schedule starts paused, and onEnter resumes it.
  m_scheduler->scheduleUpdateForTarget(this, priority, !m_running);
}

void Node::unscheduleUpdate() { m_scheduler->unscheduleUpdateForTarget(this); }

void Node::schedule(ScheduleMethod method, float interval, unsigned repeat, float delay) {
  m_scheduler->scheduleSelector(method, this, interval, repeat, delay, !m_running);
}

void Node::unschedule(ScheduleMethod method) { m_scheduler->unscheduleSelector(method, this); }

void Node::unscheduleAllSelectors() { m_scheduler->unscheduleAllForTarget(this); }

void Node::resumeSchedulerAndActions() {
  m_scheduler->resumeTarget(this);
  m_actionManager->resumeTarget(this);
}

void Node::pauseSchedulerAndActions() {
  m_scheduler->pauseTarget(this);
  m_actionManager->pauseTarget(this);
}

void Node::setActionManager(ActionManager* manager) {
  if (!manager || manager == m_actionManager) return;
  // Running actions end here and do not move to the new manager.
  m_actionManager->removeAllActionsFromTarget(this);
  manager->retain();
  m_actionManager->release();
  m_actionManager = manager;
}

Action* Node::runAction(Action* action) {
  ENG_ASSERT(action != nullptr);
  m_actionManager->addAction(action, this, !m_running);
  return action;
}

void Node::stopAllActions() { m_actionManager->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { m_actionManager->removeAction(action); }
void Node::stopActionByTag(int tag) { m_actionManager->removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) { return m_actionManager->getActionByTag(tag, this); }
unsigned Node::numberOfRunningActions() { return m_actionManager->numberOfRunningActionsInTarget(this); }

// ---- scripts

void Node::registerScriptHandler(int handler) { m_scriptHandler.set(handler); }
void Node::unregisterScriptHandler() { m_scriptHandler.reset(); }

void Node::registerScriptEvent(int event, int handler) {
  // Gives back the handler registered before for this event, which would otherwise be lost when
  // overwritten.
  unregisterScriptEvent(event);
  m_scriptEvents[event] = handler;
}

void Node::unregisterScriptEvent(int event) {
  auto it = m_scriptEvents.find(event);
  if (it == m_scriptEvents.end()) return;
  int handler = it->second;
  // The entry goes before its handler is released, so a lookup made meanwhile cannot return a
  // handler already given back.
  m_scriptEvents.erase(it);
  ScriptEngineManager::releaseHandler(handler);
}

void Node::unregisterAllScriptEvent() {
  std::map<int, int> events;
  // Swapping empties the table before the first release, for the same reason.
  events.swap(m_scriptEvents);
  for (const auto& kv : events) ScriptEngineManager::releaseHandler(kv.second);
}

int Node::getScriptEvent(int event) const {
  auto it = m_scriptEvents.find(event);
  return it == m_scriptEvents.end() ? 0 : it->second;
}

}  // namespace eng
