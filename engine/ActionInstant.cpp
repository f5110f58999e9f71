/*
 * Each class turns one action tick into one callback: update ignores the progress value and runs
 * the virtual call, which subclasses override to choose the argument they pass. Every init that
 * takes a callback target stores it through setCallbackTarget, and the base destructor releases
 * it, so a subclass releases only what it adds. A missing target or method skips the member call.
 */
#include "engine/ActionInstant.h"
#include "engine/Factory.h"
#include "engine/Node.h"
#include "engine/ScriptEngineInterface.h"

namespace eng {

CallFunc* CallFunc::create(Object* target, CallMethod method) { return createWith<CallFunc>(target, method); }
CallFunc* CallFunc::create(int scriptHandler) { return createWith<CallFunc>(scriptHandler); }

CallFunc::~CallFunc() {
  if (m_ownsHandler) ScriptEngineManager::releaseHandler(m_scriptHandler);
  if (m_callbackTarget) m_callbackTarget->release();
}

void CallFunc::setCallbackTarget(Object* target) {
  // Retaining first keeps the object alive when the same target is set again and this action holds
  // its last reference.
  if (target) target->retain();
  if (m_callbackTarget) m_callbackTarget->release();
  m_callbackTarget = target;
}

bool CallFunc::init(Object* target, CallMethod method) {
  setCallbackTarget(target);
  m_method = method;
  return true;
}

bool CallFunc::init(int scriptHandler) {
  m_scriptHandler = scriptHandler;
  // Zero means no handler, so the destructor then has nothing to give back.
  m_ownsHandler = scriptHandler != 0;
  return true;
}

void CallFunc::update(float) { call(); }

void CallFunc::call() {
  if (m_callbackTarget && m_method) {
    Object* target = m_callbackTarget;
    // The callback may drop this action and its reference to the target, so the target is held
    // until its method returns.
    Retained keep(target);
    (target->*m_method)();
  }
  if (m_scriptHandler != 0) {
    if (ScriptEngineInterface* e = ScriptEngineManager::shared()->getScriptEngine())
      e->executeCallFuncActionEvent(this, m_target);
  }
}

CallFunc* CallFunc::copyAction() const {
  CallFunc* c = m_scriptHandler ? create(m_scriptHandler) : create(m_callbackTarget, m_method);
  // create marks the copy as an owner; clearing that leaves the release to the original alone.
  if (c) c->m_ownsHandler = false;
  return c;
}

CallFuncN* CallFuncN::create(Object* target, CallNodeMethod method) { return createWith<CallFuncN>(target, method); }

bool CallFuncN::init(Object* target, CallNodeMethod method) {
  setCallbackTarget(target);
  m_nodeMethod = method;
  return true;
}

void CallFuncN::call() {
  if (!m_callbackTarget || !m_nodeMethod) return;
  Object* target = m_callbackTarget;
  Retained keep(target);
  (target->*m_nodeMethod)(m_target);
}

CallFuncO* CallFuncO::create(Object* target, CallObjectMethod method, Object* object) {
  return createWith<CallFuncO>(target, method, object);
}

CallFuncO::~CallFuncO() {
  if (m_object) m_object->release();
}

bool CallFuncO::init(Object* target, CallObjectMethod method, Object* object) {
  setCallbackTarget(target);
  m_objectMethod = method;
  // The object may be null, and the method then receives null.
  if (object) object->retain();
  m_object = object;
  return true;
}

void CallFuncO::call() {
  if (!m_callbackTarget || !m_objectMethod) return;
  Object* target = m_callbackTarget;
  Retained keep(target);
  (target->*m_objectMethod)(m_object);
}

}  // namespace eng
