// Instant actions that call back: a member function of a target object (with no argument,
// with the action's node, or with a given object), or a script function by handler id. The
// callback target and the object are kept while the action lives; a script call hands the
// action's node to the script.
#pragma once
#include "engine/Action.h"
#include "engine/Callbacks.h"

namespace eng {

class CallFunc : public ActionInstant {
public:
  static CallFunc* create(Object* target, CallMethod method);
  // The script function of the handler; the action gives the id back when it goes.
  static CallFunc* create(int scriptHandler);
  ~CallFunc() override;
  bool init(Object* target, CallMethod method);
  bool init(int scriptHandler);
  void update(float t) override;
  CallFunc* copyAction() const override;
  int getScriptHandler() const { return m_scriptHandler; }
  Object* getTargetCallback() const { return m_callbackTarget; }

protected:
  void setCallbackTarget(Object* target);
  virtual void call();

  Object* m_callbackTarget = nullptr;
  CallMethod m_method = nullptr;
  int m_scriptHandler = 0;
  bool m_ownsHandler = false;  // copies share the id without owning it
};

class CallFuncN : public CallFunc {
public:
  static CallFuncN* create(Object* target, CallNodeMethod method);
  bool init(Object* target, CallNodeMethod method);
  CallFuncN* copyAction() const override { return create(m_callbackTarget, m_nodeMethod); }

protected:
  void call() override;
  CallNodeMethod m_nodeMethod = nullptr;
};

class CallFuncO : public CallFunc {
public:
  static CallFuncO* create(Object* target, CallObjectMethod method, Object* object);
  ~CallFuncO() override;
  bool init(Object* target, CallObjectMethod method, Object* object);
  CallFuncO* copyAction() const override { return create(m_callbackTarget, m_objectMethod, m_object); }

protected:
  void call() override;
  CallObjectMethod m_objectMethod = nullptr;
  Object* m_object = nullptr;
};

}  // namespace eng
