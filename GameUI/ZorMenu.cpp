/*
 * Builds a column of buttons inside a window and sizes the window to the column plus its margins.
 * Init stores the look the buttons share; addButton turns it into one picture for the normal state
 * and one for the pressed state, then lays the whole column out again. A map finds buttons by id,
 * while a vector holds the same buttons in stacking order. A click comes back through the delegate
 * and destroys the menu.
 */
#include "GameUI/ZorMenu.h"
#include "GameUI/FrameSprites.h"
#include "engine/Factory.h"
#include "engine/Scale9Sprite.h"
#include "pelFont/LabelPelFont.h"

namespace {
const char* orEmpty(const char* text) { return text ? text : ""; }
}  // namespace

CZorMenu* CZorMenu::create(const char* backgroundFrame, const eng::Rect& margins, const char* normalFrame,
                           const char* pressedFrame, const char* fontName, int fontSize,
                           const eng::Size& buttonSize) {
  return eng::createWith<CZorMenu>(backgroundFrame, margins, normalFrame, pressedFrame, fontName, fontSize,
                                   buttonSize);
}

CZorMenu* CZorMenu::create(const char* normalFrame, const char* pressedFrame, const char* fontName, int fontSize,
                           const eng::Size& buttonSize) {
  return create(nullptr, eng::Rect(), normalFrame, pressedFrame, fontName, fontSize, buttonSize);
}

CZorMenu* CZorMenu::create(const char* normalFrame, const char* fontName, int fontSize, const eng::Size& buttonSize) {
  return create(nullptr, eng::Rect(), normalFrame, nullptr, fontName, fontSize, buttonSize);
}

// addButton retained each button twice, once per container, so both loops must release. The
// delegate is cleared first because a button that something else still holds would otherwise call
// back into a destroyed menu.
CZorMenu::~CZorMenu() {
  for (CZorButton* b : m_buttons) {
    b->setDelegate(nullptr);
    b->release();
  }
  for (auto& kv : m_byId) kv.second->release();
}

bool CZorMenu::Init(const char* backgroundFrame, const eng::Rect& margins, const char* normalFrame,
                    const char* pressedFrame, const char* fontName, int fontSize, const eng::Size& buttonSize) {
  if (!CZorWindow::init(Window_Tip, WindowShowAction_Null, eng::Point(), eng::Point(), 1.0f)) return false;
  eng::Scale9Sprite* background = zorui::nineSliceSprite(backgroundFrame);
  if (background) addChild(background, 0);
  m_background = background;
  // A null name leaves the member empty, since a std::string cannot be assigned from a null
  // pointer.
  if (normalFrame) m_normalFrame = normalFrame;
  if (pressedFrame) m_pressedFrame = pressedFrame;
  m_fontName = orEmpty(fontName);
  m_fontSize = fontSize;
  m_buttonSize = buttonSize;
  m_margins = margins;
  ignoreAnchorPointForPosition(true);
  setTouchEnabled(true);
  return true;
}

CZorButton* CZorMenu::getButton(int id) const {
  auto it = m_byId.find(id);
  return it == m_byId.end() ? nullptr : it->second;
}

// A plain node of the button size: the frame's nine-slice sprite at that size under a
// centred white caption; either part is left out when its frame or font is missing.
eng::Node* CZorMenu::makeVisual(const std::string& frame, const char* text) {
  eng::Node* node = eng::Node::create();
  node->setContentSize(m_buttonSize);
  if (eng::Scale9Sprite* sprite = zorui::nineSliceSprite(frame.c_str())) {
    sprite->setContentSize(m_buttonSize);
    node->addChild(sprite);
  }
  if (LabelPelFont* label = LabelPelFont::Create(m_fontName.c_str())) {
    label->SetTextColor(eng::Color3B(255, 255, 255));
    label->SetFontSize(m_fontSize);
    label->setMaxSize(m_buttonSize, false);
    label->setStrokerEnabled(false);
    label->setTextAlignment(1, 1);
    label->SetText(orEmpty(text));
    node->addChild(label);
    label->release();  // the factory's reference
  }
  return node;
}

// An id already in use returns its existing button with the old caption; an unknown normal frame
// returns null. Neither case changes the column.
CZorButton* CZorMenu::addButton(int id, const char* text) {
  if (CZorButton* existing = getButton(id)) return existing;
  if (!zorui::hasFrame(m_normalFrame.c_str())) return nullptr;
  CZorButton* b = CZorButton::create(m_buttonSize);
  if (!b) return nullptr;
  b->SetState(ButtonState_Normal, ButtonStateType_Node, makeVisual(m_normalFrame, text));
  b->SetState(ButtonState_Down, ButtonStateType_Node, makeVisual(m_pressedFrame, text));
  b->ignoreAnchorPointForPosition(true);
  b->retain();
  m_byId[id] = b;
  b->retain();
  // Rows are placed from index 0 upwards, so the new button enters at the bottom and pushes the
  // older ones up.
  m_buttons.insert(m_buttons.begin(), b);
  b->setDelegate(this);
  b->setTouchPriority(GamePriority_TipMenu);
  addChild(b);
  layoutButtons();
  return b;
}

// The margins' origin is the left and bottom gap, their size the right and top gap. With buttons
// 40 high, a bottom gap of 10 and a top gap of 20, three buttons make a height of 150 and stand at
// y 10, 50 and 90.
void CZorMenu::layoutButtons() {
  float n = static_cast<float>(m_buttons.size());
  setContentSize(eng::Size(m_buttonSize.width + m_margins.origin.x + m_margins.size.width,
                           m_buttonSize.height * n + m_margins.origin.y + m_margins.size.height));
  for (size_t i = 0; i < m_buttons.size(); ++i)
    m_buttons[i]->setPosition(m_margins.origin.x, m_margins.origin.y + m_buttonSize.height * static_cast<float>(i));
}

void CZorMenu::onTouchChick(CZorButton*) { Destroy(); }

void CZorMenu::onTouchChecked(CZorButton*, bool) {}
