/*
 * Shows a modal box with a text, a close button and an optional OK button, and reports the answer
 * to a target method, a script handler or neither. Every Create overload ends in show, which
 * builds the box, hands it the callbacks and adds it to the host node. Init prepares the parts and
 * holds a reference to them until onEnter attaches them and starts the pop-in. Both buttons lead
 * to OnEvent, which reports once, shrinks the box and then has it removed.
 */
#include "GameSource/GameScheme/MessageBox.h"
#include "GameSource/GameScheme/GameManager.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Callbacks.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/MenuItems.h"
#include "engine/ScriptEngineInterface.h"
#include "support/ScriptVariant.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "pelFont/LabelPelFont.h"
#include "support/ScreenHelper.h"

namespace {

const char* const kFontName = "msyh";
constexpr int kFontSize = 24;
const eng::Size kLabelMaxSize(400, 255);
const eng::Rect kFrameInsets(13, 13, 12, 2);
constexpr float kFrameMargin = 100;

// A missing frame leaves an empty image rather than no button.
eng::Sprite* frameSprite(const char* name) {
  // Callers can use the result without a null check for a missing frame; Init retains the title at
  // once.
  eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(name);
  return sprite ? sprite : eng::Sprite::create();
}

// Init can stop halfway, so a slot may still be empty when the destructor runs.
template <class T>
void dropHeld(T*& slot) {
  if (slot) slot->release();
  slot = nullptr;
}

}  // namespace

// Without a host node, the overloads use the game manager's current running node. If that is null,
// show returns false.
bool CMessageBox::Create(const char* text, const char* ok) {
  return show(CGameManager::shread()->getCurrRunNode(), text, ok, nullptr, nullptr, 0);
}
bool CMessageBox::Create(const char* text, const char* ok, eng::Object* target, EventMethod method) {
  return show(CGameManager::shread()->getCurrRunNode(), text, ok, target, method, 0);
}
bool CMessageBox::Create(const char* text, const char* ok, int handler) {
  return show(CGameManager::shread()->getCurrRunNode(), text, ok, nullptr, nullptr, handler);
}
bool CMessageBox::Create(eng::Node* node, const char* text, const char* ok) {
  return show(node, text, ok, nullptr, nullptr, 0);
}
bool CMessageBox::Create(eng::Node* node, const char* text, const char* ok, eng::Object* target, EventMethod method) {
  return show(node, text, ok, target, method, 0);
}
bool CMessageBox::Create(eng::Node* node, const char* text, const char* ok, int handler) {
  return show(node, text, ok, nullptr, nullptr, handler);
}

bool CMessageBox::show(eng::Node* node, const char* text, const char* ok, eng::Object* target, EventMethod method,
                       int handler) {
  // The box owns the handler from here: gone with it, or at once when there is no box.
  CMessageBox* box = node && text ? new CMessageBox() : nullptr;
  // When Init fails, the handler has not yet been passed to the box, so releasing the box would
  // not release it and it is released separately.
  if (!box || !box->Init(text, ok)) {
    if (box) box->release();
    eng::ScriptEngineManager::releaseHandler(handler);
    return false;
  }
  if (method) box->setEventCall(target, method);
  box->setEventCall(handler);
  // The host's reference replaces the one from new, which is given up through the autorelease, so
  // removing the box from its host lets it go.
  node->addChild(eng::autoreleased(box), kHostZOrder, kHostTag);
  return true;
}

CMessageBox::~CMessageBox() {
  dropHeld(m_label);
  dropHeld(m_title);
  dropHeld(m_frame);
  dropHeld(m_menu);
}

bool CMessageBox::Init(const char* text, const char* ok) {
  // A label left by an earlier call makes Init refuse to run again, which would otherwise
  // overwrite held pointers.
  if (!text || m_label || !initWithColor(eng::Color4B(0, 0, 0, 0))) return false;
  const eng::Rect visible(eng::Director::shared()->getVisibleOrigin(), eng::Director::shared()->getVisibleSize());
  setContentSize(visible.size);
  setAnchorPoint(eng::Point(0.5f, 0.5f));
  setTouchMode(eng::TouchMode::OneByOne);
  setTouchPriority(kTouchPriority);
  setTouchEnabled(true);

  m_label = LabelPelFont::Create(kFontName);
  if (!m_label) return false;
  m_label->SetFontSize(kFontSize);
  m_label->setWarppedEnabled(true);
  m_label->setMaxSize(kLabelMaxSize, true);
  m_label->setTextAlignment(0, 0);
  m_label->SetText(text);
  m_label->setAnchorPoint(eng::Point(0.5f, 0.5f));

  m_title = frameSprite("CommonUI/MessageBox/Title.png");
  m_title->retain();
  m_frame = eng::Scale9Sprite::createWithSpriteFrameName("CommonUI/MessageBox/Box.png", kFrameInsets);
  if (!m_frame) m_frame = eng::Node::create();
  m_frame->retain();

  const eng::Size text_size = m_label->getContentSize();
  // The margin is the total for both sides. A 300 x 60 text gives a 400 x 160 frame; with the
  // label raised by 30, that leaves 20 above the text and 80 below it for the OK button.
  const float w = text_size.width + kFrameMargin, h = text_size.height + kFrameMargin;
  const char* const closeFrame = "CommonUI/MessageBox/Close.png";
  m_closeDrawn = eng::SpriteFrameCache::shared()->spriteFrameByName(closeFrame) != nullptr;
  // Two separate sprites are made from the same frame, because a node can have only one parent.
  eng::MenuItemSprite* close = eng::MenuItemSprite::create(frameSprite(closeFrame), frameSprite(closeFrame), this,
                                                           eng::method(&CMessageBox::CancelCallback));
  eng::MenuItemSprite* okButton = nullptr;
  // `ok` only decides whether the button exists; its text is not used here, so an empty one still
  // gives a button.
  if (ok) {
    okButton = eng::MenuItemSprite::create(frameSprite("CommonUI/MessageBox/EnterButtonNormal.png"),
                                           frameSprite("CommonUI/MessageBox/EnterButtonDown.png"), this,
                                           eng::method(&CMessageBox::OKCallback));
  }
  m_menu = eng::Menu::createWithItems({close, okButton});
  if (!m_menu) return false;
  m_menu->retain();
  const eng::Point centre = ScreenHelper::GetPoint(ScreenHelper::OrientateCenter);
  m_menu->setPosition(centre);
  // Item positions are relative to the menu, which sits at the centre. In the 400 x 160 example
  // the close button is at (200, 70) and the OK button at (0, -50).
  if (close) close->setPosition(eng::Point(w / 2, h / 2 - 10));
  if (okButton) okButton->setPosition(eng::Point(0, -h / 2 + 30));

  m_frame->setContentSize(eng::Size(w, h));
  m_frame->setPosition(centre);
  m_label->setPosition(centre + eng::Point(0, 30));
  m_title->setPosition(centre + eng::Point(0, h / 2));
  setKeypadEnabled(true);  // the back key stops here and does nothing
  return true;
}

// A null target also drops the method. A target must come with a method, since OnEvent calls it
// without a check; show calls this only when it has one.
void CMessageBox::setEventCall(eng::Object* target, EventMethod method) {
  m_target = target;
  m_method = target ? method : nullptr;
}

void CMessageBox::setEventCall(int handler) {
  if (handler != m_scriptHandler.get()) m_scriptHandler.set(handler);
}

void CMessageBox::onEnter() {
  eng::LayerColor::onEnter();
  // onEnter runs again whenever the box re-enters a running scene. The parts may be added only
  // once, while the pop-in plays each time.
  if (!m_attached) {
    m_attached = true;
    addChild(m_frame);
    addChild(m_title);
    addChild(m_label);
    m_menu->setTouchPriority(kMenuTouchPriority);
    addChild(m_menu, 1);
  }
  setScale(0.1f);
  runAction(eng::ScaleTo::create(kPopSeconds, 1.0f));
}

// Claiming every touch is what makes touchEnded arrive for it.
bool CMessageBox::touchBegan(eng::Touch*) { return true; }

// Taps the menu did not take end here.
void CMessageBox::touchEnded(eng::Touch*) {
  // Without its frame the close button is an empty image that cannot be seen, so a tap outside the
  // menu's items closes the box instead and counts as cancel.
  if (!m_closeDrawn) OnEvent(false);
}

void CMessageBox::OKCallback(eng::Object*) { OnEvent(true); }
void CMessageBox::CancelCallback(eng::Object*) { OnEvent(false); }

void CMessageBox::OnEvent(bool ok) {
  // Set before the callbacks and never cleared, so a second tap during the shrinking, or a
  // callback that leads back here, does not report twice.
  if (m_closing) return;
  m_closing = true;
  eng::Retained keep(this);  // a callback may remove the host
  if (eng::Object* target = m_target.get()) {
    // Keeps the target alive until its own method returns, even if that method drops the last
    // other reference.
    eng::Retained keepTarget(target);
    (target->*m_method)(ok);
  }
  if (const int handler = m_scriptHandler.get()) {
    if (eng::ScriptEngineInterface* engine = eng::ScriptEngineManager::shared()->getScriptEngine())
      engine->executeFunction(handler, ok);
  }
  // A callback may already have taken the box off its host, and then there is nothing left to
  // animate or remove.
  if (!getParent()) return;
  // Stops a pop-in that is still running, which would otherwise scale the box up while the new
  // action scales it down.
  stopAllActions();
  runAction(eng::Sequence::create({eng::ScaleTo::create(kPopSeconds, 0.1f),
                                   eng::CallFuncN::create(this, eng::method(&CMessageBox::stopMessageBox))}));
}

void CMessageBox::stopMessageBox(eng::Node*) { removeFromParentAndCleanup(true); }
