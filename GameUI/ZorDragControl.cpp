/*
 * Lets a control be picked up with a long press, dragged over other controls and dropped on one
 * that accepts it. The control turns touches into drag steps and fires the events, while the
 * single manager remembers the source, the current target and the node shown under the finger. A
 * drag runs from touchBegan to longPress, then through touchMoved to touchEnded, and OnDragEnd
 * closes it on normal and cancelled paths alike. Source and target share the source's event
 * object, which carries the position and the dragged node. Controls are registered with the
 * manager only while on stage.
 */
#include "GameUI/ZorDragControl.h"
#include "GameUI/ZorTouchMask.h"
#include "engine/Director.h"
#include "engine/Factory.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"
#include "support/Log.h"

namespace {
constexpr float kLongPress = 0.1f;
constexpr int kShownOrder = 1024;
constexpr float kShownScale = 1.5f;

eng::TouchDispatcher* dispatcher() { return eng::Director::shared()->getTouchDispatcher(); }
}  // namespace

// ---- event

void CZorDragEvent::reset() {
  // Clears what the previous drag left behind. The type and value given through setDragType are
  // not touched here.
  m_state = 0;
  m_dragNode = nullptr;
}

// ---- control

CZorDragControl* CZorDragControl::create() { return eng::createWith<CZorDragControl>(); }

CZorDragControl::CZorDragControl() : m_event(new CZorDragEvent) {
  m_touchPriority = GamePriority_Button;
  // Touches are not swallowed at first, so other controls can react to them until longPress turns
  // swallowing on.
  m_swallows = false;
}

CZorDragControl::~CZorDragControl() {
  // The manager has to forget this control as entry, target and source before the object is gone.
  if (m_manager) m_manager->removeDragItem(this);
  m_event->release();
}

bool CZorDragControl::init() { return CZorControl::init() && InitControl(); }

bool CZorDragControl::InitControl() {
  setTouchEnabled(true);
  m_manager = CZorDragManager::shread();
  return true;
}

void CZorDragControl::setDragType(int type, int value) {
  m_dragType = type;
  m_dragValue = value;
  m_event->set(type, value);
}

void CZorDragControl::onEnter() {
  CZorControl::onEnter();
  if (m_manager) m_manager->addDragItem(this);
}

void CZorDragControl::onExit() {
  eng::Retained hold(this);
  CZorControl::onExit();  // a held touch ends as a cancel: no drop, no click
  if (m_manager) m_manager->removeDragItem(this);
}

bool CZorDragControl::touchBegan(eng::Touch* touch) {
  if (!CZorControl::touchBegan(touch)) return false;
  if (!isEnabled() || !isVisible() || m_touchActive) return false;
  if (!m_dragging && !isTouchInside(touch)) return false;
  // With dragging off the control can still be clicked. No timer is started, so longPress never
  // begins a drag for this touch.
  if (!m_dragEnabled) {
    if (!m_clickEnabled) return false;
    m_touchActive = true;
    m_moved = false;
    return true;
  }
  m_event->reset();
  m_event->setPos(touch->getLocation());
  scheduleOnce(eng::method(&CZorDragControl::longPress), kLongPress);
  // The control's area in world space at the moment of the touch. Leaving it before the timer
  // fires gives up the drag.
  m_startRect = eng::Rect(convertToWorldSpace(eng::Point()), m_contentSize);
  m_waiting = true;
  m_touchActive = true;
  m_moved = false;
  return true;
}

void CZorDragControl::longPress(float) {
  eng::Retained hold(this);
  if (!m_waiting) return;
  dispatcher()->setSwallowsTouches(true, this);
  m_waiting = false;
  m_dragging = true;
  // The handler runs before the manager is told, so it can put a drag node into the event that the
  // manager then reads. If the event is marked as ignored, the drag ends right away.
  OnDragBegin();
  if (m_manager) m_manager->onDragBegin(this);
  if (m_event->isIgore()) OnDragEnd();
}

void CZorDragControl::stopWaiting() {
  unschedule(eng::method(&CZorDragControl::longPress));
  m_waiting = false;
}

void CZorDragControl::touchMoved(eng::Touch* touch) {
  if (!m_touchActive) return;
  eng::Retained hold(this);
  m_moved = true;
  eng::Point at = touch->getLocation();
  if (m_waiting) {
    m_event->setPos(at);
    // With an area from x = 100 to 160, a finger at 150 keeps waiting, while one at 170 stops the
    // timer and makes later moves of this touch be ignored.
    if (!m_startRect.containsPoint(at)) {
      stopWaiting();
      m_touchActive = false;
    }
    return;
  }
  m_currentPos = at;
  m_event->setPos(at);
  OnDragMove();
  if (m_manager) m_manager->onDragMoveing(this);
  if (m_event->isIgore()) OnDragEnd();
}

void CZorDragControl::touchEnded(eng::Touch* touch) {
  eng::Retained hold(this);
  eng::Point at = touch->getLocation();
  if (touchCancelling()) {
    // Like an end, without the drop or the click.
  } else if (m_dragging) {
    m_currentPos = at;
    m_event->setPos(at);
    if (m_manager) {
      // One last move finds the target at the point of release, which may differ from the last
      // reported move. Only then is the drop handled.
      m_manager->onDragMoveing(this);
      m_manager->onDragHandle(this);
    }
  } else if (m_clickEnabled && isTouchInside(touch)) {
    OnDragClicked();
  }
  // Runs after a drop, a click and a cancel alike, so the flags, the manager and the timer are
  // reset in each case.
  OnDragEnd();
  CZorControl::touchEnded(touch);
}

void CZorDragControl::OnDragBegin() {
  Dov::XLog("OnDragBegin x %0.1f Y %0.1f", m_event->getPos().x, m_event->getPos().y);
  fireControlEvent(DragBegin, m_event);
}

void CZorDragControl::OnDragMove() {
  Dov::XLog("OnDragMove[%d] x %0.1f Y %0.1f", m_dragType, m_event->getPos().x, m_event->getPos().y);
  fireControlEvent(DragMoveing, m_event);
}

void CZorDragControl::OnDragEnd() {
  eng::Retained hold(this);
  // The flags and the manager are cleared before the handler is called, so a DragEnd handler sees
  // an idle control and the shown node already taken down.
  m_touchActive = false;
  m_dragging = false;
  m_moved = false;
  if (m_manager) m_manager->onDragEnd(this);
  fireControlEvent(DragEnd, m_event);
  // A handler or an exit may have unregistered the control by now, so swallowing is changed only
  // while it is registered.
  if (m_registered) dispatcher()->setSwallowsTouches(false, this);
  stopWaiting();
}

void CZorDragControl::OnDragEnter(CZorDragEvent* event) {
  Dov::XLog("OnDragEnter");
  // The cast fixes the argument type, because callNative compares signatures exactly. A native
  // handler must take an eng::Object* here, not the derived control type.
  fireControlEvent(DragEnter, static_cast<eng::Object*>(this), event);
}

void CZorDragControl::OnDragLeave(CZorDragEvent* event) {
  Dov::XLog("OnDragLeave");
  fireControlEvent(DragLeave, static_cast<eng::Object*>(this), event);
}

void CZorDragControl::OnDragAccept(CZorDragEvent* event) {
  Dov::XLog("OnDragAccept");
  fireControlEvent(DragAccept, static_cast<eng::Object*>(this), event);
}

void CZorDragControl::OnDragHande() {
  Dov::XLog("OnDragHande");
  fireControlEvent(DragHandle, m_event);
}

void CZorDragControl::OnDragClicked() {
  Dov::XLog("OnDragClicked");
  fireControlEvent(DragClicked, static_cast<eng::Object*>(this));
}

// ---- manager

CZorDragManager::CZorDragManager() {}
CZorDragManager::~CZorDragManager() {}

CZorDragManager* CZorDragManager::shread() {
  // Created on first use and shared by all drag controls. It is not deleted here, so controls
  // destroyed late can still reach it.
  static CZorDragManager* manager = new CZorDragManager;
  return manager;
}

void CZorDragManager::setTouchMask(CZorTouchMask* mask) { m_touchMask = mask; }

CZorTouchMask* CZorDragManager::getTouchMask() const {
  return static_cast<CZorTouchMask*>(m_touchMask.get());
}

void CZorDragManager::addDragItem(CZorDragControl* control) {
  if (control) m_registry[control->objectId()] = control;
}

void CZorDragManager::removeDragItem(CZorDragControl* control) {
  if (!control) return;
  m_registry.erase(control->objectId());
  // A target that goes away gets no leave event. If the source goes away, the whole drag ends and
  // its shown node is removed.
  if (m_target == control) m_target = nullptr;
  if (m_source == control) onDragEnd(control);
}

void CZorDragManager::onDragBegin(CZorDragControl* control) {
  // One drag at a time: a second control that begins while a source is set is ignored.
  if (m_source || !control) return;
  if (CZorTouchMask* mask = getTouchMask()) mask->onDragBegin(control);
  m_source = control;
  CZorDragEvent* event = control->getDragEvent();
  eng::Node* node = event->getDragNode();
  eng::Node* scene = m_mainScene.get();
  // Only a node without a parent is put into the scene. It is enlarged relative to its own scale,
  // so 0.8 becomes 1.2.
  if (node && scene && !node->getParent()) {
    scene->addChild(node, kShownOrder, kShownOrder);
    m_shown = node;
    node->setPosition(event->getPos());
    node->setScale(node->getScale() * kShownScale);
  }
}

void CZorDragManager::onDragMoveing(CZorDragControl* control) {
  if (!control || control != m_source) return;
  CZorDragEvent* event = m_source->getDragEvent();
  if (eng::Node* shown = m_shown.get()) shown->setPosition(event->getPos());
  CZorDragControl* found = nullptr;
  for (auto& kv : m_registry) {
    CZorDragControl* c = kv.second;
    if (c == m_source || !c->IsAcceptEnable() || !c->isVisibleFromRoot()) continue;
    if (!c->isPointInside(event->getPos())) continue;
    // Accept type 0 takes any drag, while accept type 3 takes only drags of type 3. The first
    // match in registry order wins.
    if (c->getAcceptType() != 0 && c->getAcceptType() != m_source->getDragType()) continue;
    found = c;
    break;
  }
  onHitDrag(found, event);
}

void CZorDragManager::onHitDrag(CZorDragControl* control, CZorDragEvent* event) {
  if (control == m_target) return;
  CZorDragControl* old = m_target;
  // The target is switched before the handlers run. Moving from A to B sends leave to A and then
  // enter to B, and staying on B sends nothing more.
  m_target = control;
  if (old) {
    eng::Retained hold(old);
    old->OnDragLeave(event);
  }
  // A leave handler may have taken the new target off the stage.
  if (control && control == m_target) {
    eng::Retained hold(control);
    control->OnDragEnter(event);
  }
}

void CZorDragManager::onDragHandle(CZorDragControl* control) {
  if (!m_source || control != m_source) return;
  eng::Retained holdSource(m_source);
  if (CZorDragControl* target = m_target) {
    eng::Retained hold(target);
    target->OnDragAccept(m_source->getDragEvent());
  }
  // The accept handler may have ended the drag, for example by taking the source off the stage, so
  // the source is tested again.
  if (m_source) m_source->OnDragHande();
}

void CZorDragManager::onDragEnd(CZorDragControl* control) {
  if (!control || control != m_source) return;
  // Source and target are cleared before the node is removed, so a call coming back in during the
  // removal stops at the first test.
  m_source = nullptr;
  m_target = nullptr;
  if (eng::Node* shown = m_shown.get()) {
    eng::Retained hold(shown);
    shown->removeFromParentAndCleanup(true);
  }
  m_shown = nullptr;
}
