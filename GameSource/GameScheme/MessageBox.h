// The in-game modal message box: a transparent full-screen layer that swallows every touch
// beneath it, with a framed, wrapped message, a close button and (on request) an OK button.
// It pops in, reports the first button pressed to its native and script callbacks, pops out
// and removes itself. A press while it is closing reports nothing. When the close button's
// picture is missing (its sheet is not loaded) a tap anywhere closes it as the close button
// would: the box is never a touch trap.
#pragma once
#include "engine/Layer.h"
#include "engine/ScriptEngineInterface.h"
#include "engine/WeakRef.h"

namespace eng {
class Menu;
class Node;
class Sprite;
}  // namespace eng
class LabelPelFont;

class CMessageBox : public eng::LayerColor {
public:
  // Called with true for OK, false for close, on the object that registered it.
  using EventMethod = void (eng::Object::*)(bool);

  static constexpr int kTouchPriority = -129;
  static constexpr int kMenuTouchPriority = -130;
  static constexpr int kHostZOrder = 100;
  static constexpr int kHostTag = 100;
  static constexpr float kPopSeconds = 0.15f;

  // On the game manager's current scene; false when there is none, the text is null or the
  // box cannot be built. A non-null ok adds the OK button (its text is not shown).
  static bool Create(const char* text, const char* ok);
  static bool Create(const char* text, const char* ok, eng::Object* target, EventMethod method);
  static bool Create(const char* text, const char* ok, int handler);
  static bool Create(eng::Node* node, const char* text, const char* ok);
  static bool Create(eng::Node* node, const char* text, const char* ok, eng::Object* target, EventMethod method);
  static bool Create(eng::Node* node, const char* text, const char* ok, int handler);

  ~CMessageBox() override;
  bool Init(const char* text, const char* ok);

  // The target is not kept: a target destroyed before the press is not called.
  void setEventCall(eng::Object* target, EventMethod method);
  // Takes over the handler id: the replaced one and, when the box goes, its own are given back.
  void setEventCall(int handler);
  int getScriptHandler() const { return m_scriptHandler.get(); }

  void OKCallback(eng::Object* sender);
  void CancelCallback(eng::Object* sender);
  void OnEvent(bool ok);
  void stopMessageBox(eng::Node* node);

  void onEnter() override;
  bool touchBegan(eng::Touch* touch) override;
  void touchEnded(eng::Touch* touch) override;

  eng::Menu* getMenu() const { return m_menu; }
  LabelPelFont* getLabel() const { return m_label; }
  // The nine-slice frame (an empty node when its sprite frame is missing).
  eng::Node* getFrame() const { return m_frame; }
  bool isClosing() const { return m_closing; }
  // False when a tap anywhere closes it.
  bool hasCloseButton() const { return m_closeDrawn; }

private:
  static bool show(eng::Node* node, const char* text, const char* ok, eng::Object* target, EventMethod method,
                   int handler);

  eng::WeakRef<eng::Object> m_target;
  EventMethod m_method = nullptr;
  eng::ScriptHandlerRef m_scriptHandler;
  // Made by Init, children from the first entry on; one reference each for the box's life (a
  // script may remove the box's children).
  LabelPelFont* m_label = nullptr;
  eng::Sprite* m_title = nullptr;
  eng::Node* m_frame = nullptr;
  eng::Menu* m_menu = nullptr;
  bool m_attached = false;
  bool m_closing = false;
  bool m_closeDrawn = false;
};
