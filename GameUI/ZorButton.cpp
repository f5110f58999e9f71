/*
 * Builds a button from per-state holder nodes, a background and a badge, and turns touches into
 * presses, clicks and checkbox changes. Touch handlers update m_pressed and the zoom, then ask for
 * a layout; UpdateLayout derives the state from the enabled, selected and pressed flags, shows one
 * holder and recomputes the size. A click reaches the control event first, then the delegate, and
 * a checkbox then flips its selection, which also opens or closes the sub-menu. Holders belong to
 * both the state map and the child list, so a holder taken out of the tree can be put back.
 */
#include "GameUI/ZorButton.h"
#include <algorithm>
#include <string>
#include "GameUI/FrameSprites.h"
#include "engine/ColorPass.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Factory.h"
#include "engine/LabelSystemFont.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "pelFont/LabelPelBFont.h"
#include "pelFont/LabelPelFont.h"

namespace {
constexpr float kZoomTime = 0.05f;
constexpr float kZoomScale = 1.1f;
constexpr float kMenuMoveTime = 0.3f;
constexpr int kBadgeZ = 2;
// Holders use their state number as tag, so 0 and 1 also occur there; reach the badge through its
// links, not by tag.
constexpr int kBadgeBackgroundTag = 0;
constexpr int kBadgeLabelTag = 1;

bool validState(int state) { return state >= 0 && state < ButtonState_Max; }

// A frame's sprite under a caption: the plain node takes the frame's size, so the button it
// sizes can be touched.
eng::Node* withFrame(const char* frame, eng::Node* caption) {
  eng::Sprite* sprite = zorui::frameSprite(frame);
  // Without a frame the caption itself becomes the visual, and its own size counts in the layout.
  if (!sprite) return caption;
  eng::Node* node = eng::Node::create();
  node->addChild(sprite, 0);
  node->addChild(caption, 1);
  node->setContentSize(sprite->getContentSize());
  return node;
}
}  // namespace

// ---- state holder

CZorButtonState* CZorButtonState::create() { return eng::createWith<CZorButtonState>(); }

void CZorButtonState::setColor(const eng::Color3B& color) {
  m_color = color;
  eng::passColor(this, m_color);
}

void CZorButtonState::setOpacity(uint8_t opacity) {
  m_opacity = opacity;
  eng::passOpacity(this, m_opacity);
}

void CZorButtonState::setOpacityModifyRGB(bool value) {
  m_opacityModifyRGB = value;
  eng::passOpacityModifyRGB(this, m_opacityModifyRGB);
}

// ---- creation

CZorButton* CZorButton::create() { return create(eng::Size()); }

// The cast selects the node overload; a bare nullptr would also match the frame name one.
CZorButton* CZorButton::create(const eng::Size& size) { return create(static_cast<eng::Node*>(nullptr), size); }

CZorButton* CZorButton::create(const char* frame) { return create(zorui::frameSprite(frame), eng::Size()); }

CZorButton* CZorButton::create(const char* frame, const eng::Size& size) {
  eng::Scale9Sprite* background = zorui::nineSliceSprite(frame);
  // The layout measures the background, so the stretched size must be on the sprite itself.
  if (background) background->setContentSize(size);
  return create(background, size);
}

CZorButton* CZorButton::create(eng::Node* background, const eng::Size& size) {
  return eng::createWith<CZorButton>(background, size);
}

CZorButton::CZorButton() { m_touchPriority = GamePriority_Button; }

CZorButton::~CZorButton() {
  // Drops the map's reference, which is separate from the one the child list holds.
  for (auto& kv : m_states) kv.second->release();
}

bool CZorButton::init(eng::Node* background, const eng::Size& size) {
  if (!CZorControl::init() || !InitControl()) return false;
  // A starting size: UpdateLayout replaces it with one measured from the background and the shown
  // visual.
  setContentSize(size);
  setTouchEnabled(true);
  if (background) addChild(background, -1, kBackgroundTag);
  m_background = background;
  needsLayout();
  return true;
}

bool CZorButton::InitControl() {
  if (!CZorControl::InitControl()) return false;
  setTouchEnabled(true);
  return true;
}

// ---- state visuals

bool CZorButton::SetState(int state, int kind, eng::Node* node) {
  // The state number serves as map key, z-order and tag of the holder, so it is checked before the
  // map can gain an entry.
  if (!validState(state) || !node) return false;
  eng::Retained hold(node);  // it may be a child of the holder it replaces
  CZorButtonState*& holder = m_states[state];
  if (!holder) {
    holder = CZorButtonState::create();
    // This reference keeps the map's pointer valid if the holder is removed from the button.
    holder->retain();
    addChild(holder, state, state);
  } else {
    // Clears everything in the holder, including a sprite added by SetStateTextSprite, so the text
    // sprite has to be set after the visual.
    holder->removeAllChildrenWithCleanup(true);
    if (holder->getParent() != this) {  // a script removed it: it comes back with its visual
      holder->removeFromParent();
      addChild(holder, state, state);
    }
  }
  holder->setKind(kind);
  holder->addChild(node, 1, state);
  // UpdateLayout measures the holder, not the node inside it, so the size has to be copied up.
  holder->setContentSize(node->getContentSize());
  needsLayout();
  return true;
}

bool CZorButton::SetStateLabel(int state, const char* frame, const char* fontName, int fontSize, const char* text,
                               const eng::Color3B& color) {
  eng::LabelSystemFont* label =
      eng::LabelSystemFont::create(text ? text : "", fontName ? fontName : "", static_cast<float>(fontSize));
  if (!label) return false;
  label->setColor(color);
  return SetState(state, ButtonStateType_Label, withFrame(frame, label));
}

bool CZorButton::SetStatePelLabel(int state, const char* frame, const char* fontName, int fontSize, const char* text,
                                  const eng::Color3B& color, const eng::Color3B& strokeColor) {
  LabelPelFont* label = LabelPelFont::Create(fontName);
  if (!label) return false;
  label->SetTextColor(color);
  label->SetFontSize(fontSize);
  label->SetStrokerColor(strokeColor);
  label->SetText(text ? text : "");
  bool done = SetState(state, ButtonStateType_PelLabel, withFrame(frame, label));
  label->release();  // the factory's reference: the visual keeps its own
  return done;
}

bool CZorButton::SetStateBmpLabel(int state, const char* frame, const char* fontPath, const char* text) {
  LabelPelBFont* label = LabelPelBFont::create(text ? text : "", fontPath, 1, 1, false, eng::Size(30, 20), true);
  return label && SetState(state, ButtonStateType_BmpLabel, withFrame(frame, label));
}

bool CZorButton::SetStateSprite(int state, const char* frame) { return SetStateSprite(state, zorui::frameSprite(frame)); }

bool CZorButton::SetStateSprite(int state, eng::Sprite* sprite) {
  return sprite && SetState(state, ButtonStateType_Sprite, sprite);
}

bool CZorButton::SetStateTextSprite(int state, const char* frame) {
  eng::Sprite* sprite = zorui::trimmedFrameSprite(frame);
  if (!sprite) return false;
  // Drawn over the state's visual, which has z-order 1. The holder's size is unchanged, and
  // without a holder the sprite is not attached; the result only says that the sprite was made.
  if (CZorButtonState* holder = getState(state)) holder->addChild(sprite, 2, state);
  return true;
}

CZorButtonState* CZorButton::getState(int state) const {
  auto it = m_states.find(state);
  return it == m_states.end() ? nullptr : it->second;
}

bool CZorButton::SetBackground(const char* frame) { return SetBackground(zorui::frameSprite(frame)); }

bool CZorButton::SetBackground(eng::Node* node) {
  // The same node must not go through the removal below, whose cleanup would hit the node being
  // set. False here means no change, though a layout is still requested.
  if (node == m_background) {
    needsLayout();
    return false;
  }
  removeChildByTag(kBackgroundTag, true);
  if (node) addChild(node, -1, kBackgroundTag);
  m_background = node;
  needsLayout();
  return true;
}

// ---- badge

bool CZorButton::SetCounter(const char* frame, const eng::Point& position, int number) {
  eng::LabelSystemFont* label = eng::LabelSystemFont::create("0", "Arial", 16);
  // The label is created before this point, so a failure to create it leaves the old badge in
  // place.
  if (!label) return false;
  // A second call replaces the badge instead of stacking another one.
  removeChild(m_badgeBackground, true);
  removeChild(m_badgeLabel, true);
  eng::Node* badge = zorui::trimmedFrameSprite(frame);
  if (badge) addChild(badge, kBadgeZ, kBadgeBackgroundTag);
  m_badgeBackground = badge;
  addChild(label, kBadgeZ, kBadgeLabelTag);
  m_badgeLabel = label;
  // A fraction of the button's size, not a point: UpdateLayout multiplies it by the width and
  // height.
  m_badgePosition = position;
  SetNumber(number, true);
  needsLayout();
  return true;
}

void CZorButton::SetNumber(int number, bool show) {
  eng::LabelSystemFont* label = m_badgeLabel;
  if (!label) return;
  eng::Node* badge = m_badgeBackground;
  if (badge && badge->isVisible() != show) badge->setVisible(show);
  if (label->isVisible() != show) label->setVisible(show);
  // A hidden badge keeps its old text, so a number passed with show false is not stored.
  if (show) label->setString(std::to_string(number));
}

// ---- settings

void CZorButton::EnableCheckBox(bool on) {
  m_checkBox = on;
  needsLayout();
}

void CZorButton::EnableZoomTouchDown(bool on) {
  m_zoomOnPress = on;
  needsLayout();
}

void CZorButton::SetButtonAnchorPoint(const eng::Point& anchor) {
  m_buttonAnchor = anchor;
  needsLayout();
}

// ---- touches

bool CZorButton::touchBegan(eng::Touch* touch) {
  if (!CZorControl::touchBegan(touch)) return false;
  // A button already pressed refuses a further touch.
  if (!isTouchInside(touch) || !isEnabled() || !isVisible() || m_pressed) return false;
  onTouchDown();
  return true;
}

void CZorButton::touchMoved(eng::Touch* touch) {
  eng::Retained hold(this);
  if (isEnabled() && isVisible()) {
    bool inside = isTouchInside(touch);
    // Acts only when the finger crosses the edge: dragging out releases the button, dragging back
    // in presses it again, and moves in between change nothing.
    if (inside && !m_pressed)
      onTouchDown();
    else if (!inside && m_pressed)
      onTouchUp();
  } else if (m_pressed) {
    onTouchUp();
  }
  CZorControl::touchMoved(touch);
}

void CZorButton::touchEnded(eng::Touch* touch) {
  eng::Retained hold(this);  // a click may remove the button (a menu entry, a close button)
  // The release comes before the click, so click handlers find the button no longer pressed. A
  // cancelled touch, or a button disabled or hidden meanwhile, gets the release without a click.
  if (!touchCancelling() && isEnabled() && isVisible()) {
    onTouchUp();
    if (isTouchInside(touch)) onTouchChick();
  } else if (m_pressed) {
    onTouchUp();
  }
  CZorControl::touchEnded(touch);
}

void CZorButton::onTouchDown() {
  m_pressed = true;
  zoomStep();
  needsLayout();
  // Computed at once so that getCurrentState is right before the requested layout runs.
  m_currentState = computeState();
}

void CZorButton::onTouchUp() {
  m_pressed = false;
  zoomStep();
  needsLayout();
  m_currentState = computeState();
}

void CZorButton::zoomStep() {
  // Must be read before the stop below, which removes the action it looks for.
  bool running = getActionByTag(kZoomTag) != nullptr;
  stopActionByTag(kZoomTag);
  if (!m_zoomOnPress) return;
  // A selected button does not grow when pressed.
  bool zoomIn = m_pressed && isEnabled() && !isSelected();
  // The scale to come back to is the one before the zoom, not a 1.0 of our own: a button
  // the script scaled keeps its scale.
  if (!m_zoomedIn && !running) m_zoomBase = getScale();
  // A button at scale 2 zooms towards 2.2. Released at 2.1 it still returns to 2, because the base
  // is not read again while zoomed in or while a zoom is running.
  m_zoomedIn = zoomIn;
  eng::Action* zoom = eng::ScaleTo::create(kZoomTime, zoomIn ? m_zoomBase * kZoomScale : m_zoomBase);
  zoom->setTag(kZoomTag);
  runAction(zoom);
}

void CZorButton::onTouchChick() {
  eng::Retained hold(this);
  // The delegate (a pop-up menu removing itself) stays alive until the click is over.
  eng::Object* delegateObject = m_delegate.object();
  if (delegateObject) delegateObject->retain();
  fireControlEvent(ButtonEventChicked);
  // The delegate is fetched again for each call, since the handler that ran before may have
  // changed it.
  if (CZorButtonDelegate* d = m_delegate.get()) d->onTouchChick(this);
  if (m_checkBox) {
    bool checked = !isSelected();
    // Set before the reports, so handlers that ask isSelected see the new value.
    setSelected(checked);
    fireControlEvent(ButtonEventChecked, checked);
    if (CZorButtonDelegate* d = m_delegate.get()) d->onTouchChecked(this, checked);
    onTouchSelected(checked);
  }
  needsLayout();
  if (delegateObject) delegateObject->release();
}

void CZorButton::onTouchSelected(bool selected) {
  // Selected means collapsed: checking the button moves the entries in, unchecking spreads them
  // out.
  if (!m_menuNodes.empty()) ExpandMenu(!selected, true);
}

// ---- layout

int CZorButton::computeState() const {
  // The order is the priority: disabled beats selected, and selected beats pressed, so a checked
  // checkbox keeps its selected visual while held down.
  if (!isEnabled()) return ButtonState_Disabled;
  if (m_checkBox && isSelected()) return ButtonState_Selected;
  if (m_pressed) return ButtonState_Down;
  return ButtonState_Normal;
}

CZorButtonState* CZorButton::getShownState() const {
  CZorButtonState* holder = getState(m_currentState);
  // Still null when the normal state has no holder either; callers must check.
  return holder ? holder : getState(ButtonState_Normal);
}

void CZorButton::UpdateLayout() {
  CZorControl::UpdateLayout();
  m_currentState = computeState();
  eng::Node* background = m_background;
  eng::Size bg = background ? background->getBoundingBox().size : eng::Size();
  // Hiding all first leaves one holder at most visible, whatever was shown before.
  for (auto& kv : m_states) kv.second->setVisible(false);
  CZorButtonState* shown = getShownState();
  eng::Size st;
  if (shown) {
    shown->setVisible(true);
    st = shown->getBoundingBox().size;
  }
  // Width and height are taken separately: a 100x40 background with a 60x50 visual gives 100x50.
  // With the default anchor both are then placed at (50, 25), and a badge position of (1, 1) lands
  // at (100, 50).
  setContentSize(eng::Size(std::max(bg.width, st.width), std::max(bg.height, st.height)));
  eng::Point p(m_contentSize.width * m_buttonAnchor.x, m_contentSize.height * m_buttonAnchor.y);
  if (background) background->setPosition(p);
  if (shown) shown->setPosition(p);
  eng::Point q(m_contentSize.width * m_badgePosition.x, m_contentSize.height * m_badgePosition.y);
  if (eng::Node* badge = m_badgeBackground) badge->setPosition(q);
  if (eng::Node* label = m_badgeLabel) label->setPosition(q);
}

// ---- sub-menu

void CZorButton::AddMenuNode(eng::Node* node) {
  // The position at this moment is where the entry returns on expanding, so place the node before
  // adding it.
  if (node) m_menuNodes.push_back(tagMenuNode{node, node->getPosition()});
}

void CZorButton::ClearMenuNode() {
  // Entries may be sitting on the button after a collapse; they go back to their own places before
  // the list forgets them. Their visibility is not touched.
  for (tagMenuNode& entry : m_menuNodes)
    if (eng::Node* node = entry.node.get()) node->setPosition(entry.position);
  m_menuNodes.clear();
}

void CZorButton::setMenuNodesVisible(bool visible) {
  for (tagMenuNode& entry : m_menuNodes)
    if (eng::Node* node = entry.node.get()) node->setVisible(visible);
}

void CZorButton::ExpandMenu(bool expand, bool animate) {
  // The direct path sets the flag itself; on a click, onTouchChick has already done so. It happens
  // even when there are no entries.
  if (!animate) setSelected(!expand);
  if (m_menuNodes.empty()) return;
  // Collapsed entries go to the button's position, read in their own parent's coordinates, so they
  // meet the button when they share its parent.
  eng::Point b = getPosition();
  // Entries appear before they move out, but on an animated collapse they stay visible until
  // hideMenuNodes runs at the end.
  if (expand) setMenuNodesVisible(true);
  if (!expand && !animate) setMenuNodesVisible(false);
  // Finds the last entry still alive, since a destroyed one could not run the closing callback.
  // With three entries and the third gone, last is 1; with none alive the loop below skips them
  // all.
  size_t last = m_menuNodes.size();
  for (size_t i = 0; i < m_menuNodes.size(); ++i)
    if (m_menuNodes[i].node.get()) last = i;
  for (size_t i = 0; i < m_menuNodes.size(); ++i) {
    eng::Node* node = m_menuNodes[i].node.get();
    if (!node) continue;
    eng::Point target = expand ? m_menuNodes[i].position : b;
    if (!animate) {
      node->setPosition(target);
      continue;
    }
    eng::FiniteTimeAction* move = eng::MoveTo::create(kMenuMoveTime, target);
    if (i == last) {  // the last one settles the visibility of all
      auto done = eng::method(expand ? &CZorButton::showMenuNodes : &CZorButton::hideMenuNodes);
      node->runAction(eng::Sequence::create({move, eng::CallFunc::create(this, done)}));
    } else {
      node->runAction(move);
    }
  }
}
