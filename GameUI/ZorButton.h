// The kit's push button, checkbox and sub-menu opener: one visual per state (normal, pressed,
// disabled, checked) over an optional background, an optional number badge, a slight zoom
// while pressed, and a click (and, as a checkbox, the new checked value) reported to a native
// or script handler and then to a delegate.
//
// Every visual is centred on the button anchor; the button is as large as its largest visual
// or background. A plain node holding a frame and a label gets the frame's size, so such a
// button can be touched. The zoom is relative to the scale the button had when pressed.
#pragma once
#include <map>
#include <vector>
#include "GameUI/ChildLink.h"
#include "GameUI/WeakDelegate.h"
#include "GameUI/ZorControl.h"
#include "engine/Color.h"

namespace eng {
class LabelSystemFont;
class Sprite;
}  // namespace eng

enum ButtonState {
  ButtonState_Normal = 0,
  ButtonState_Down = 1,
  ButtonState_Disabled = 2,
  ButtonState_Selected = 3,
  ButtonState_Max = 4,
};

// The kind of visual a state holds; recorded only.
enum ButtonStateType {
  ButtonStateType_Label = 0,
  ButtonStateType_PelLabel = 1,
  ButtonStateType_BmpLabel = 2,
  ButtonStateType_Sprite = 3,
  ButtonStateType_Node = 4,
};

enum ButtonEvent { ButtonEventChicked = 0, ButtonEventChecked = 1 };

// The holder of one state's visual; passes colour and opacity to its direct children.
class CZorButtonState : public eng::Node, public eng::ColorProtocol {
public:
  static CZorButtonState* create();
  void setColor(const eng::Color3B& color) override;
  const eng::Color3B& getColor() const override { return m_color; }
  void setOpacity(uint8_t opacity) override;
  uint8_t getOpacity() const override { return m_opacity; }
  void setOpacityModifyRGB(bool value) override;
  bool isOpacityModifyRGB() const override { return m_opacityModifyRGB; }
  int getKind() const { return m_kind; }
  void setKind(int kind) { m_kind = kind; }

private:
  eng::Color3B m_color{0, 0, 0};
  uint8_t m_opacity = 0;
  bool m_opacityModifyRGB = false;
  int m_kind = 0;
};

class CZorButton;

class CZorButtonDelegate {
public:
  virtual ~CZorButtonDelegate() {}
  virtual void onTouchChick(CZorButton* button) = 0;
  virtual void onTouchChecked(CZorButton* button, bool checked) = 0;
};

class CZorButton : public CZorControl {
public:
  // A node the sub-menu shows and hides, and where it stood when it was added.
  struct tagMenuNode {
    eng::WeakRef<eng::Node> node;
    eng::Point position;
  };

  static CZorButton* create();  // size zero
  static CZorButton* create(const eng::Size& size);
  // The background is a sprite of the frame at its untrimmed size.
  static CZorButton* create(const char* frame);
  // The background is a nine-slice sprite of the frame at the size.
  static CZorButton* create(const char* frame, const eng::Size& size);
  static CZorButton* create(eng::Node* background, const eng::Size& size);
  CZorButton();
  ~CZorButton() override;
  bool init(eng::Node* background, const eng::Size& size);

  bool SetState(int state, int kind, eng::Node* node);
  bool SetStateLabel(int state, const char* frame, const char* fontName, int fontSize, const char* text,
                     const eng::Color3B& color);
  bool SetStatePelLabel(int state, const char* frame, const char* fontName, int fontSize, const char* text,
                        const eng::Color3B& color, const eng::Color3B& strokeColor);
  bool SetStateBmpLabel(int state, const char* frame, const char* fontPath, const char* text);
  bool SetStateSprite(int state, const char* frame);
  bool SetStateSprite(int state, eng::Sprite* sprite);
  bool SetStateTextSprite(int state, const char* frame);
  CZorButtonState* getState(int state) const;
  bool SetBackground(const char* frame);
  bool SetBackground(eng::Node* node);
  eng::Node* getBackground() const { return m_background; }

  bool SetCounter(const char* frame, const eng::Point& position, int number);
  void SetNumber(int number, bool show = true);
  eng::LabelSystemFont* getCounterLabel() const { return m_badgeLabel; }
  eng::Node* getCounterBackground() const { return m_badgeBackground; }

  void EnableCheckBox(bool on);
  bool isCheckBox() const { return m_checkBox; }
  void EnableZoomTouchDown(bool on);
  void SetButtonAnchorPoint(const eng::Point& anchor);
  void setDelegate(CZorButtonDelegate* delegate) { m_delegate.reset(delegate); }
  CZorButtonDelegate* getDelegate() const { return m_delegate.get(); }

  void AddMenuNode(eng::Node* node);
  void ClearMenuNode();
  void ExpandMenu(bool expand, bool animate = true);

  int getCurrentState() const { return m_currentState; }
  bool isPressed() const { return m_pressed; }
  // The state whose holder is shown: the current one, else normal.
  CZorButtonState* getShownState() const;

  virtual void onTouchDown();
  virtual void onTouchUp();
  virtual void onTouchChick();
  virtual void onTouchSelected(bool selected);

  void UpdateLayout() override;
  bool InitControl() override;
  bool touchBegan(eng::Touch* touch) override;
  void touchMoved(eng::Touch* touch) override;
  void touchEnded(eng::Touch* touch) override;

  static constexpr int kZoomTag = static_cast<int>(0xCCCB0001u);
  static constexpr int kBackgroundTag = 255;

private:
  int computeState() const;
  void zoomStep();
  void setMenuNodesVisible(bool visible);
  void showMenuNodes() { setMenuNodesVisible(true); }
  void hideMenuNodes() { setMenuNodesVisible(false); }

  std::map<int, CZorButtonState*> m_states;  // also children
  int m_currentState = ButtonState_Normal;
  bool m_checkBox = false;
  bool m_zoomOnPress = false;
  float m_zoomBase = 1.0f;    // the scale when the zoom began
  bool m_zoomedIn = false;    // between a zoom-in and the next zoom-out
  zorui::ChildLink<eng::Node> m_badgeBackground{this};
  zorui::ChildLink<eng::LabelSystemFont> m_badgeLabel{this};
  eng::Point m_badgePosition;
  zorui::ChildLink<eng::Node> m_background{this};
  eng::Point m_buttonAnchor{0.5f, 0.5f};
  bool m_pressed = false;
  std::vector<tagMenuNode> m_menuNodes;
  zorui::WeakDelegate<CZorButtonDelegate> m_delegate;
};
