// A pop-up menu: a tip window holding a column of equally sized text buttons (nine-slice
// background, centred rich-text caption), the first added at the top. Touching outside
// closes it; a click on a button runs that button's own handlers and then removes the menu
// in the same touch. A menu that goes clears its buttons' delegates.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "GameUI/ChildLink.h"
#include "GameUI/ZorButton.h"
#include "GameUI/ZorWindow.h"

namespace eng {
class Scale9Sprite;
}

class CZorMenu : public CZorWindow, public CZorButtonDelegate {
public:
  static CZorMenu* create(const char* backgroundFrame, const eng::Rect& margins, const char* normalFrame,
                          const char* pressedFrame, const char* fontName, int fontSize, const eng::Size& buttonSize);
  static CZorMenu* create(const char* normalFrame, const char* pressedFrame, const char* fontName, int fontSize,
                          const eng::Size& buttonSize);
  static CZorMenu* create(const char* normalFrame, const char* fontName, int fontSize, const eng::Size& buttonSize);
  ~CZorMenu() override;
  bool Init(const char* backgroundFrame, const eng::Rect& margins, const char* normalFrame, const char* pressedFrame,
            const char* fontName, int fontSize, const eng::Size& buttonSize);
  bool init(const char* backgroundFrame, const eng::Rect& margins, const char* normalFrame, const char* pressedFrame,
            const char* fontName, int fontSize, const eng::Size& buttonSize) {
    return Init(backgroundFrame, margins, normalFrame, pressedFrame, fontName, fontSize, buttonSize);
  }

  CZorButton* addButton(int id, const char* text);
  CZorButton* getButton(int id) const;
  eng::Scale9Sprite* getBackground() const { return m_background; }

  void onTouchChick(CZorButton* button) override;
  void onTouchChecked(CZorButton* button, bool checked) override;

private:
  eng::Node* makeVisual(const std::string& frame, const char* text);
  void layoutButtons();

  std::map<int, CZorButton*> m_byId;  // one reference each
  std::vector<CZorButton*> m_buttons;  // newest first, one reference each
  zorui::ChildLink<eng::Scale9Sprite> m_background{this};
  std::string m_normalFrame, m_pressedFrame, m_fontName;
  int m_fontSize = 0;
  eng::Size m_buttonSize;
  eng::Rect m_margins;
};
