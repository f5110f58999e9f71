// The base of every control: the table of event handlers through which a control reports to
// native code and to the scripts (one handler per event id, native or script), the selected
// flag, layout deferred to the next drawing, and the hit tests controls use on their touches.
//
// The rules every control shares live here: a control (and its native target) is held while
// a handler runs, so a handler may remove or destroy it; a handler record is copied before
// it is called; native targets are weak links (a screen reporting target must not be kept
// alive by its own buttons); script handler ids are given back when replaced, removed or
// when the control goes; a cancelled touch runs the control's end step with
// touchCancelling() set, so it clears what the touch held without clicking or dropping, and
// leaving the stage cancels every touch the control holds; a pointer a control keeps to a
// child it made is a zorui::ChildLink (scripts can remove children).
#pragma once
#include <map>
#include <typeinfo>
#include "GameUI/GUILayer.h"
#include "engine/ScriptEngineInterface.h"
#include "support/ScriptVariant.h"
#include "engine/WeakRef.h"

enum GamePriority {
  GamePriority_Map = 1,
  GamePriority_MapUI = 0,
  GamePriority_Window = -1,
  GamePriority_Edit = -2,
  GamePriority_Button = -3,
  GamePriority_Tip = -4,
  GamePriority_TipMenu = -5,
  GamePriority_MessageBox = -6,
  GamePriority_MessageBoxButton = -7,
  GamePriority_MessageTip = -8,
};

class CZorControl : public CGUILayer {
public:
  // A native handler: a member function of an engine object, stored without its signature.
  using NativeMethod = void (eng::Object::*)();

  struct ControlEvent {
    int eventId = 0;
    bool script = false;
    bool passSelf = false;
    eng::WeakRef<eng::Object> target;
    NativeMethod handler = nullptr;
    const std::type_info* signature = nullptr;  // of the native member, checked when fired
    int scriptHandler = 0;
  };

  CZorControl();
  ~CZorControl() override;

  // A script handler for the event (replacing whatever the id had); the id is given back to
  // the script engine when the record goes.
  bool RegisterControlHandle(int event, int handler, bool passSelf = false);
  // A native handler: fn is called on target with the event's arguments. A member whose
  // parameters differ from what the event passes is never called.
  template <class T, class... A>
  bool RegisterControlHandle(int event, T* target, void (T::*fn)(A...)) {
    ControlEvent e;
    e.eventId = event;
    e.target = target;
    e.handler = eraseMethod(eng::method(fn));
    e.signature = &typeid(void (*)(A...));
    storeRecord(event, e);
    return true;
  }
  void UnRegisterControlHandle(int event);
  void RemoveAllControlHandle();
  int GetSpriptControlHandle(int event) const;
  const ControlEvent* getControlEvent(int event) const;
  eng::Object* GetControlFunObject(int event) const;
  NativeMethod GetControlFun(int event) const;

  void setEnabled(bool enabled) override;
  virtual void setSelected(bool selected);
  virtual bool isSelected() const { return m_selected; }
  virtual void UpdateLayout();
  virtual void needsLayout() { m_layoutDirty = true; }
  virtual bool InitControl() { return true; }
  virtual eng::Point getTouchLocation(eng::Touch* touch);
  virtual bool isTouchInside(eng::Touch* touch);
  virtual bool isPointInside(const eng::Point& world);
  bool hasVisibleParents();
  bool isLayoutDirty() const { return m_layoutDirty; }

  void onEnter() override;
  void onExit() override;
  void draw() override;
  // Handled as an end without a click: the end step runs with touchCancelling() set.
  void touchCancelled(eng::Touch* touch) override;
  // The layer's script touch handler hears a cancel as a cancel.
  void touchEnded(eng::Touch* touch) override;

protected:
  bool touchCancelling() const { return m_cancelling; }

  // Fires event id E with the arguments: the native handler, else the script handler (the
  // arguments packed into one value, the control in front with pass self). The delegate
  // step, where a control has one, follows in the caller.
  template <class... A>
  void fireControlEvent(int event, A... args) {
    eng::Retained hold(this);
    auto it = m_handlers.find(event);
    if (it == m_handlers.end()) return;
    ControlEvent e = it->second;  // a handler may replace or remove its own record
    if (!e.script) {
      callNative(e, args...);
    } else if (e.passSelf) {
      callScript(e.scriptHandler, ScriptVariant::create<eng::Object*, A...>(this, args...));
    } else {
      callScript(e.scriptHandler, ScriptVariant::create<A...>(args...));
    }
  }
  template <class... A>
  static void callNative(const ControlEvent& e, A... args) {
    eng::Object* target = e.target.get();
    if (!target || !e.handler || !e.signature) return;
    if (*e.signature != typeid(void (*)(A...))) return;
    eng::Retained hold(target);
    (target->*restoreMethod<A...>(e.handler))(args...);
  }
  // The record keeps one member-pointer type; a cast back to the registered type (checked
  // by the signature) is the round trip the language defines.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
  template <class... A>
  static NativeMethod eraseMethod(void (eng::Object::*fn)(A...)) {
    return reinterpret_cast<NativeMethod>(fn);
  }
  template <class... A>
  static auto restoreMethod(NativeMethod fn) {
    return reinterpret_cast<void (eng::Object::*)(A...)>(fn);
  }
#pragma GCC diagnostic pop
  static void callScript(int handler, const ScriptVariant& args);

private:
  void storeRecord(int event, const ControlEvent& e);

  std::map<int, ControlEvent> m_handlers;
  bool m_selected = false;
  bool m_layoutDirty = false;
  bool m_cancelling = false;
};
