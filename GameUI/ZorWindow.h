// A window: the panel that screens, pop-up menus, dialogs and tips are. It decides what
// happens to the touches no control inside it took (a normal window absorbs them, a tip
// closes when touched outside, a pop-up absorbs everything, an extended tip closes on any
// touch) and shows, hides and closes itself with a size, a fade and a move run together.
// A hidden window is invisible, so it lets touches through; a closing window closes once.
#pragma once
#include "GameUI/ZorControl.h"

namespace eng {
class FiniteTimeAction;
}

enum WindowType {
  Window_Normal = 0,
  Window_Tip = 1,
  Window_Pop = 2,
  Window_TipEX = 3,
};

enum WindowShowAction {
  WindowShowAction_Null = 0,
  WindowShowAction_Size = 1,
  WindowShowAction_Fade = 2,
  WindowShowAction_Move = 4,
};

class CZorWindow : public CZorControl {
public:
  static CZorWindow* create();
  static CZorWindow* create(int type, int showAction, const eng::Point& start, const eng::Point& end,
                            float actionTime);
  // The scripts' form: an action time of 1.0.
  static CZorWindow* create(int type, int showAction, const eng::Point& start, const eng::Point& end) {
    return create(type, showAction, start, end, 1.0f);
  }
  CZorWindow();
  ~CZorWindow() override;
  bool init(int type, int showAction, const eng::Point& start, const eng::Point& end, float actionTime);

  void SetWindowType(int type);
  int GetWindowType() const { return m_type; }
  void SetAction(int bits) { m_showAction = bits; }
  int GetAction() const { return m_showAction; }
  void SetStartPos(const eng::Point& p) { m_start = p; }
  void SetEndPos(const eng::Point& p) { m_end = p; }
  void SetActionTime(float seconds) { m_actionTime = seconds; }
  float GetActionTime() const { return m_actionTime; }

  void Show(eng::FiniteTimeAction* extra = nullptr);
  void Hide();
  void Destroy(eng::FiniteTimeAction* extra);
  void Destroy();  // removal at once
  void ShowInScreen(const eng::Point& position);

  void onEnter() override;
  void onExit() override;
  bool touchBegan(eng::Touch* touch) override;

private:
  // The hide and close parts run together; null when no bit asks for one.
  eng::FiniteTimeAction* makeHideAction();
  void hideDone();
  void removeSelf();

  int m_type = Window_Normal;
  int m_showAction = 0;
  eng::Point m_start, m_end;
  float m_actionTime = 1.0f;
  float m_shownScale = 1.0f;  // the scale to come back to after a hide shrank the window
  bool m_hidden = false;
  bool m_closing = false;
};
