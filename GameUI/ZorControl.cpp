/*
 * Keeps a table with one handler record per event id and gives controls their shared enabling,
 * layout and touch-cancel behaviour. Registration goes through storeRecord, which also returns
 * replaced script handler ids to the script engine. State changes only mark the layout dirty, and
 * draw calls UpdateLayout later. A cancel is turned into a call of the virtual touchEnded with a
 * flag set, so derived controls need one end step for both cases.
 */
#include "GameUI/ZorControl.h"
#include "engine/Director.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"

CZorControl::CZorControl() {
  m_touchPriority = 0;
  m_touchMode = eng::TouchMode::OneByOne;
}

CZorControl::~CZorControl() { RemoveAllControlHandle(); }

void CZorControl::storeRecord(int event, const ControlEvent& e) {
  auto it = m_handlers.find(event);
  // The old script id is read before the record is overwritten. It is released only if the new
  // record does not use it: 9 replaced by 7 releases 9, while 7 registered again over 7 is kept.
  int old = (it != m_handlers.end() && it->second.script) ? it->second.scriptHandler : 0;
  m_handlers[event] = e;
  if (old && old != (e.script ? e.scriptHandler : 0)) eng::ScriptEngineManager::releaseHandler(old);
}

bool CZorControl::RegisterControlHandle(int event, int handler, bool passSelf) {
  ControlEvent e;
  e.eventId = event;
  e.script = true;
  e.passSelf = passSelf;
  e.scriptHandler = handler;
  storeRecord(event, e);
  return true;
}

void CZorControl::UnRegisterControlHandle(int event) {
  auto it = m_handlers.find(event);
  if (it == m_handlers.end()) return;
  int old = it->second.script ? it->second.scriptHandler : 0;
  m_handlers.erase(it);
  eng::ScriptEngineManager::releaseHandler(old);
}

void CZorControl::RemoveAllControlHandle() {
  std::map<int, ControlEvent> gone;
  // The table is emptied before the ids are released, so a call coming back into this control
  // meanwhile finds no stale records.
  gone.swap(m_handlers);
  for (auto& kv : gone)
    if (kv.second.script) eng::ScriptEngineManager::releaseHandler(kv.second.scriptHandler);
}

int CZorControl::GetSpriptControlHandle(int event) const {
  const ControlEvent* e = getControlEvent(event);
  return e && e->script ? e->scriptHandler : 0;
}

const CZorControl::ControlEvent* CZorControl::getControlEvent(int event) const {
  auto it = m_handlers.find(event);
  return it == m_handlers.end() ? nullptr : &it->second;
}

eng::Object* CZorControl::GetControlFunObject(int event) const {
  const ControlEvent* e = getControlEvent(event);
  return e && !e->script ? e->target.get() : nullptr;
}

CZorControl::NativeMethod CZorControl::GetControlFun(int event) const {
  const ControlEvent* e = getControlEvent(event);
  return e && !e->script ? e->handler : nullptr;
}

void CZorControl::callScript(int handler, const ScriptVariant& args) {
  if (!handler) return;
  if (eng::ScriptEngineInterface* engine = eng::ScriptEngineManager::shared()->getScriptEngine())
    engine->executeFunction(handler, args);
}

void CZorControl::setEnabled(bool enabled) {
  CGUILayer::setEnabled(enabled);
  needsLayout();
}

void CZorControl::setSelected(bool selected) {
  m_selected = selected;
  needsLayout();
}

// Overrides need to call this, as it is what clears the dirty flag. Several changes between two
// drawings therefore cost one layout.
void CZorControl::UpdateLayout() { m_layoutDirty = false; }

eng::Point CZorControl::getTouchLocation(eng::Touch* touch) { return convertTouchToNodeSpace(touch); }

bool CZorControl::isTouchInside(eng::Touch* touch) { return isPointInside(touch->getLocation()); }

bool CZorControl::isPointInside(const eng::Point& world) {
  // The bounding box is in the parent's space, so the world point is converted to that space.
  // Without a parent the point is used as it is.
  eng::Point p = m_parent ? m_parent->convertToNodeSpace(world) : world;
  return getBoundingBox().containsPoint(p);
}

bool CZorControl::hasVisibleParents() {
  for (eng::Node* p = m_parent; p; p = p->getParent())
    if (!p->isVisible()) return false;
  return true;
}

void CZorControl::onEnter() { CGUILayer::onEnter(); }
void CZorControl::onExit() {
  // The dispatcher drops our claims silently: end each held touch here as a cancel, so no
  // control comes back pressed, dragging or holding a touch that will never end.
  eng::Retained hold(this);
  // The claims are taken before the layer's exit step and cancelled after it, so touchEnded runs
  // here once that step is done.
  eng::TouchSet held = eng::Director::shared()->getTouchDispatcher()->takeClaims(this);
  CGUILayer::onExit();
  for (eng::Touch* t : held) touchCancelled(t);
}

void CZorControl::draw() {
  CGUILayer::draw();
  if (m_layoutDirty) UpdateLayout();
}

void CZorControl::touchCancelled(eng::Touch* touch) {
  eng::Retained hold(this);
  m_cancelling = true;
  // This is a virtual call, so the derived control's end step runs while touchCancelling() is
  // true.
  touchEnded(touch);
  m_cancelling = false;
}

void CZorControl::touchEnded(eng::Touch* touch) {
  // The flag sends the touch back to the layer's cancel path after the detour through touchEnded.
  if (m_cancelling)
    CGUILayer::touchCancelled(touch);
  else
    CGUILayer::touchEnded(touch);
}
