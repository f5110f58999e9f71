// The scene-graph node: placement (position, anchor point, content size, scale, rotation),
// children ordered by z-order and then by arrival, the running state with its enter/exit
// notifications, conversions between node and world space, per-node schedules, and drawing
// through visit/draw. Nodes also carry the enabled and clipping flags, the world-space box
// queries and hit test the controls rely on, and a script-event table (event id -> handler).
//
// Rotation is in degrees, clockwise. A node keeps one reference to each child.
#pragma once
#include <map>
#include <vector>
#include "engine/Callbacks.h"
#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/Scheduler.h"
#include "engine/ScriptEngineInterface.h"

namespace eng {

class Array;
class Action;
class ActionManager;
class Touch;

class Node : public Object {
public:
  static Node* create();  // autoreleased
  Node();
  ~Node() override;
  virtual bool init() { return true; }

  // Placement.
  virtual void setZOrder(int z);
  int getZOrder() const { return m_zOrder; }
  virtual void setScaleX(float s);
  float getScaleX() const { return m_scaleX; }
  virtual void setScaleY(float s);
  float getScaleY() const { return m_scaleY; }
  virtual void setScale(float s);
  float getScale() const { return m_scaleX; }  // the x scale when the two differ
  virtual void setPosition(const Point& p);
  void setPosition(float x, float y) { setPosition(Point(x, y)); }
  const Point& getPosition() const { return m_position; }
  float getPositionX() const { return m_position.x; }
  float getPositionY() const { return m_position.y; }
  virtual void setAnchorPoint(const Point& p);
  const Point& getAnchorPoint() const { return m_anchorPoint; }
  const Point& getAnchorPointInPoints() const { return m_anchorInPoints; }
  virtual void setContentSize(const Size& s);
  const Size& getContentSize() const { return m_contentSize; }
  virtual void setVisible(bool visible) { m_visible = visible; }
  virtual bool isVisible() const { return m_visible; }
  virtual void setEnabled(bool enabled) { m_enabled = enabled; }
  virtual bool isEnabled() const { return m_enabled; }
  virtual void setRotation(float degrees);
  float getRotation() const { return m_rotation; }
  // When set, the position places the node's lower-left corner, whatever its anchor point.
  virtual void ignoreAnchorPointForPosition(bool ignore);
  bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchor; }
  void setTag(int tag) { m_tag = tag; }
  int getTag() const { return m_tag; }

  // The tree.
  virtual void addChild(Node* child, int zOrder, int tag);
  void addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->m_tag : 0); }
  void addChild(Node* child) { addChild(child, child ? child->m_zOrder : 0); }
  Node* getChildByTag(int tag) const;  // the first in drawing order
  // In drawing order (z-order, then arrival).
  const std::vector<Node*>& getChildren();
  unsigned getChildrenCount() const { return static_cast<unsigned>(m_children.size()); }
  Node* getParent() const { return m_parent; }
  // Cleanup stops the child's actions and schedules (and its subtree's) before it goes.
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  void removeFromParentAndCleanup(bool cleanup);
  void removeFromParent() { removeFromParentAndCleanup(true); }
  // A reordered child counts as arriving now among the children of its new z-order.
  virtual void reorderChild(Node* child, int zOrder);
  uint64_t getOrderOfArrival() const { return m_arrival; }

  // Running state. Entering resumes the node's schedules and actions, leaving pauses them.
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExitTransitionDidStart();
  virtual void onExit();
  bool isRunning() const { return m_running; }
  // Stops actions and schedules of this node and of its whole subtree.
  virtual void cleanup();

  // Drawing: visit applies the node's transform, visits children of negative z-order, draws
  // the node, then the other children. Subtrees that cannot be seen are skipped.
  virtual void draw() {}
  virtual void visit();
  // Around a clipping node's subtree: its box in world space (the drawn transform) is pushed
  // on the view's scissor stack, cut to any enclosing clip, and popped again.
  virtual void beforeDraw();
  virtual void afterDraw();
  void transform();  // multiplies the model-view top by the node-to-parent transform

  // Boxes and conversions. The bounding box is in the parent's space and includes the
  // node's own transform.
  Rect getBoundingBox();
  virtual AffineTransform nodeToParentTransform();
  AffineTransform parentToNodeTransform() { return nodeToParentTransform().inverted(); }
  AffineTransform nodeToWorldTransform();
  AffineTransform worldToNodeTransform() { return nodeToWorldTransform().inverted(); }
  virtual Rect getVisibleBox();
  // The world position of the node's box corner with the unscaled content size.
  virtual Rect getBoundingBoxToWorld();
  // point in world space; clipped by the nearest clipping ancestor; edges included.
  virtual bool hitTest(const Point& point);
  Point convertToNodeSpace(const Point& world) { return worldToNodeTransform().apply(world); }
  Point convertToWorldSpace(const Point& local) { return nodeToWorldTransform().apply(local); }
  // The same relative to the anchor point.
  Point convertToNodeSpaceAR(const Point& world) { return convertToNodeSpace(world) - m_anchorInPoints; }
  Point convertToWorldSpaceAR(const Point& local) { return convertToWorldSpace(local + m_anchorInPoints); }
  Point convertTouchToNodeSpace(Touch* touch);
  Point convertTouchToNodeSpaceAR(Touch* touch);
  Point getPositionToWorld();
  bool isVisibleFromRoot();
  bool isEnabledFromRoot();
  Rect getVisibleBoxFromRoot();
  bool isCanDraw();
  void setClippingToBounds(bool clip) { m_clipping = clip; }
  bool isClippingToBounds() const { return m_clipping; }
  // Kept (one reference) until the node is destroyed.
  void addUserObject(Object* object);
  Array* getUserObjects() const { return m_userObjects; }

  // Schedules on this node. They run only while the node is running.
  Scheduler* getScheduler() const { return m_scheduler; }
  void setScheduler(Scheduler* scheduler);
  void scheduleUpdate() { scheduleUpdateWithPriority(0); }
  void scheduleUpdateWithPriority(int priority);
  void unscheduleUpdate();
  void schedule(ScheduleMethod method, float interval = 0, unsigned repeat = Scheduler::kRepeatForever,
                float delay = 0);
  void scheduleOnce(ScheduleMethod method, float delay) { schedule(method, 0, 0, delay); }
  void unschedule(ScheduleMethod method);
  void unscheduleAllSelectors();
  void resumeSchedulerAndActions();
  void pauseSchedulerAndActions();

  // Actions on this node.
  ActionManager* getActionManager() const { return m_actionManager; }
  void setActionManager(ActionManager* manager);
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  Action* getActionByTag(int tag);
  unsigned numberOfRunningActions();

  // Scripts. The node's script handler receives the enter/exit notifications; the
  // script-event table keeps one handler per event id and gives replaced ones back.
  void registerScriptHandler(int handler);
  void unregisterScriptHandler();
  int getScriptHandler() const { return m_scriptHandler.get(); }
  // The script type installed when the node was made (kScriptTypeNone without an engine).
  int getScriptType() const { return m_scriptType; }
  void registerScriptEvent(int event, int handler);
  void unregisterScriptEvent(int event);
  void unregisterAllScriptEvent();
  int getScriptEvent(int event) const;

protected:
  void sortAllChildren();
  void detachChild(Node* child, size_t index, bool cleanup);
  void notifyScript(int kind);
  void setTransformDirty() { m_transformDirty = true; }

  Point m_position;
  Point m_anchorPoint;
  Point m_anchorInPoints;
  Size m_contentSize;
  float m_scaleX = 1, m_scaleY = 1;
  float m_rotation = 0;
  int m_zOrder = 0;
  int m_tag = -1;
  bool m_visible = true;
  bool m_enabled = true;
  bool m_clipping = false;
  bool m_ignoreAnchor = false;
  bool m_running = false;
  bool m_childrenDirty = false;
  bool m_transformDirty = true;
  bool m_scissorOn = false;
  uint64_t m_arrival = 0;
  AffineTransform m_transform;
  Node* m_parent = nullptr;
  std::vector<Node*> m_children;
  Array* m_userObjects = nullptr;
  Scheduler* m_scheduler = nullptr;
  ActionManager* m_actionManager = nullptr;
  ScriptHandlerRef m_scriptHandler;
  int m_scriptType = 0;
  std::map<int, int> m_scriptEvents;
};

}  // namespace eng
