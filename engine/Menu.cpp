/*
 * Follows one finger at a time over the menu's items. touchBegan() claims a touch when it lands on
 * an item, touchMoved() moves the selection along, and touchEnded() activates the item selected
 * last. m_selectedItem holds a reference and may be null while m_tracking stays true, which lets a
 * finger leave an item and come back.
 */
#include "engine/Menu.h"
#include "engine/Director.h"
#include "engine/Factory.h"
#include "engine/MenuItem.h"
#include "engine/Touch.h"

namespace eng {

Menu* Menu::create() { return createWith<Menu>(); }

Menu* Menu::createWithItems(std::initializer_list<MenuItem*> items) {
  Menu* m = create();
  if (!m) return nullptr;
  for (MenuItem* item : items)
    if (item) m->addChild(item);
  return m;
}

Menu::~Menu() { setSelectedItem(nullptr); }

bool Menu::init() {
  Layer::init();
  setTouchMode(TouchMode::OneByOne);
  setTouchPriority(kMenuHandlerPriority);
  // Enabled last: the two setters above only store their values while touch is off.
  setTouchEnabled(true);
  return true;
}

void Menu::addChild(Node* child, int zOrder, int tag) {
  Layer::addChild(child, zOrder, tag);
  updateAlignment();
}

void Menu::setMenuAlignment(int alignment) {
  m_alignment = alignment;
  updateAlignment();
}

void Menu::setPadding(float padding) {
  m_padding = padding;
  updateAlignment();
}

void Menu::setCutIndex(int index) {
  m_cutIndex = index;
  updateAlignment();
}

void Menu::setSelectedItem(MenuItem* item) {
  // Retain before release, so passing the current item cannot destroy it.
  if (item) item->retain();
  if (m_selectedItem) m_selectedItem->release();
  m_selectedItem = item;
}

void Menu::onExit() {
  if (m_tracking) {
    if (m_selectedItem) m_selectedItem->unselected();
    setSelectedItem(nullptr);
    m_tracking = false;
  }
  Layer::onExit();
}

MenuItem* Menu::itemForTouch(Touch* touch) {
  Point at = touch->getLocation();
  const std::vector<Node*>& children = getChildren();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {  // the topmost first
    MenuItem* item = dynamic_cast<MenuItem*>(*it);
    if (!item || !item->isVisible() || !item->isEnabled()) continue;
    Point local = item->convertToNodeSpace(at);
    Size s = item->getContentSize();
    if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
  }
  return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
  // A second finger is refused while the first is tracked.
  if (m_tracking || !m_running || !isVisibleFromRoot() || !isEnabledFromRoot()) return false;
  MenuItem* item = itemForTouch(touch);
  if (!item) return false;
  setSelectedItem(item);
  m_tracking = true;
  item->selected();
  return true;
}

void Menu::touchMoved(Touch* touch) {
  if (!m_tracking) return;
  MenuItem* item = itemForTouch(touch);
  if (item == m_selectedItem) return;
  if (m_selectedItem) m_selectedItem->unselected();
  setSelectedItem(item);
  if (item) item->selected();
}

void Menu::touchEnded(Touch*) {
  if (!m_tracking) return;
  m_tracking = false;
  MenuItem* item = m_selectedItem;
  if (!item) return;
  // The local reference keeps the item alive through its callbacks. Selection and tracking are
  // already cleared when they run, so an onExit() caused by them does not unselect the item again,
  // and no menu member is used afterwards.
  item->retain();
  setSelectedItem(nullptr);
  item->unselected();
  item->activate();
  item->release();
}

void Menu::touchCancelled(Touch*) {
  if (!m_tracking) return;
  m_tracking = false;
  if (m_selectedItem) m_selectedItem->unselected();
  setSelectedItem(nullptr);
}

}  // namespace eng
