/*
 * Shows an alert inside the running scene, as a half-transparent black layer with two texts and a
 * menu. The order of calls is create, initDialog, showDialog. Touches arrive at the dialog, which
 * forwards them to its menu for as long as the menu tracks them. A chosen item, or a touch that
 * ends when no button can be seen, leads to close, which takes the dialog off the scene and then
 * reports the button id to the callback.
 */
#include "GameSource/ZorAlertDialog.h"
#include <algorithm>
#include <string>
#include "engine/Callbacks.h"
#include "engine/Director.h"
#include "engine/Factory.h"
#include "engine/LabelSystemFont.h"
#include "engine/Menu.h"
#include "engine/MenuItems.h"
#include "engine/Scene.h"

ZorAlertDialog* ZorAlertDialog::create() { return eng::createWith<ZorAlertDialog>(); }

ZorAlertDialog::~ZorAlertDialog() { delete m_alert; }

bool ZorAlertDialog::init() {
  if (!initWithColor(eng::Color4B(0, 0, 0, 125))) return false;
  setTouchMode(eng::TouchMode::OneByOne);
  setTouchPriority(kTouchPriority);
  setTouchSwallows(true);
  setTouchEnabled(true);
  return true;
}

namespace {

constexpr float kTitleSize = 24, kTextSize = 18;

// Where button i of n goes in a w x h window. One and two buttons sit where the native
// layout puts them; more are stacked downwards from the upper one, squeezed to stay on screen.
eng::Point buttonPosition(size_t i, size_t n, float w, float h) {
  const float b = w / 3, c = h / 3;
  // In a 900 x 600 window b is 300 and c is 200, so a single button goes to (420, 200).
  if (n == 1) return eng::Point(b + 2 * b / 5, c);
  // The first button is the lower one: in the same window they go to (360, 200) and (360, 240).
  if (n == 2) return eng::Point(b + b / 5, i == 0 ? c : c + c / 5);
  const float top = c + c / 5;
  // With top at 240, three buttons keep the full step of 40 and land at 240, 200 and 160. Ten
  // buttons are squeezed to a step of 24, which leaves the last at 24, still above the bottom
  // edge.
  const float step = std::min(c / 5, top / static_cast<float>(n));
  return eng::Point(b + b / 5, top - step * static_cast<float>(i));
}

eng::LabelSystemFont* alignedLabel(const std::string& text, float size) {
  return eng::LabelSystemFont::create(text, eng::MenuItemFont::fontName(), size, eng::Size(),
                                      eng::TextAlignment::Left, eng::VerticalTextAlignment::Top);
}

}  // namespace

bool ZorAlertDialog::initDialog(ZorAlert* alert, ZorAlert::Callback callback) {
  // A refusal here leaves the alert with the caller. From the next line on the dialog owns it,
  // even if a later step returns false, and its destructor deletes it.
  if (!alert || m_alert) return false;
  m_alert = alert;
  // A callback passed in wins over the one stored in the alert.
  m_callback = callback ? callback : alert->getCallback();

  const eng::Size win = eng::Director::shared()->getWinSize();
  const float b = win.width / 3, c = win.height / 3;
  if (eng::LabelSystemFont* title = alignedLabel(alert->getTitle(), kTitleSize)) {
    title->setPosition(eng::Point(b, 2 * c));
    addChild(title);
  }
  if (eng::LabelSystemFont* message = alignedLabel(alert->getMessage(), kTextSize)) {
    message->setPosition(eng::Point(b + b / 5, c + 2 * c / 5));
    addChild(message);
  }

  m_menu = eng::Menu::create();
  if (!m_menu) return false;
  m_menu->setTouchEnabled(false);  // its touches come through the dialog
  m_menu->setPosition(eng::Point(0, 0));
  const auto& buttons = alert->getButtons();
  for (size_t i = 0; i < buttons.size(); ++i) {
    eng::LabelSystemFont* label = eng::LabelSystemFont::create(buttons[i]->label, eng::MenuItemFont::fontName(), kTextSize);
    eng::MenuItemLabel* item =
        label ? eng::MenuItemLabel::create(label, this, eng::method(&ZorAlertDialog::menuItemCallback)) : nullptr;
    // A button that cannot be built is skipped, and the others keep their places because positions
    // are worked out from the full count.
    if (!item) continue;
    item->setPosition(buttonPosition(i, buttons.size(), win.width, win.height));
    item->setTag(buttons[i]->id);
    m_menu->addChild(item);
    const eng::Size area = item->getContentSize();
    // Only an item with some area counts as shown. If none has any, touchEnded lets a touch
    // dismiss the dialog.
    if (area.width > 0 && area.height > 0) m_buttonShown = true;
  }
  addChild(m_menu);
  return true;
}

bool ZorAlertDialog::showDialog() {
  eng::Scene* running = eng::Director::shared()->getRunningScene();
  if (!running || getParent()) return false;
  running->addChild(this, kZOrder);
  return true;
}

bool ZorAlertDialog::touchBegan(eng::Touch* touch) {
  // The menu's answer is remembered, because the later move, end and cancel go to it only if it
  // took this touch.
  m_menuTracking = m_menu && m_menu->touchBegan(touch);
  return true;  // every touch stops here
}

void ZorAlertDialog::touchMoved(eng::Touch* touch) {
  if (m_menuTracking) m_menu->touchMoved(touch);
}

void ZorAlertDialog::touchEnded(eng::Touch* touch) {
  eng::Retained keep(this);  // the chosen item removes the dialog
  if (m_menuTracking) {
    // Cleared before the call, since the menu may run the chosen item, and with it close and the
    // callback, before it returns.
    m_menuTracking = false;
    m_menu->touchEnded(touch);
  } else if (!m_buttonShown) {
    close(ZorAlert::kNotShown);
  }
}

void ZorAlertDialog::touchCancelled(eng::Touch* touch) {
  if (!m_menuTracking) return;
  m_menuTracking = false;
  m_menu->touchCancelled(touch);
}

void ZorAlertDialog::menuItemCallback(eng::Object* item) {
  eng::Node* node = dynamic_cast<eng::Node*>(item);
  // The tag is the button id that initDialog put on the item.
  if (node) close(node->getTag());
}

void ZorAlertDialog::close(int buttonId) {
  if (!getParent()) return;  // already closed by an earlier press
  // Removal may drop the last other reference, so the dialog is held until the callback has
  // returned.
  eng::Retained keep(this);
  const ZorAlert::Callback callback = m_callback;
  // Removing first means the callback finds the dialog already off the scene, and a further press
  // during it stops at the parent check above.
  removeFromParentAndCleanup(true);
  if (callback) callback(buttonId);
}
