/*
 * Turns a ring of items by one angle, m_r, measured from the resting position, and derives each
 * item's place, scale and drawing order from it. The ring's front element is the current item;
 * m_items keeps the order of addition while m_ring is rotated. A scripted turn lets update grow
 * m_r frame by frame until one step is done, whereas a drag sets m_r directly and leaves the
 * ring's order alone until release. Both paths end in stepRing, which moves the selection, and
 * report through onCurrentChange.
 */
#include "GameUI/ZorPicker.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include "engine/Array.h"
#include "engine/Factory.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "support/Log.h"
#include "support/ScreenHelper.h"

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr float kTurnSpeed = 2.0f;  // radians per second

void centreIn(eng::Node* child, const eng::Size& box) {
  if (!child) return;
  child->ignoreAnchorPointForPosition(false);
  child->setAnchorPoint(eng::Point(0.5f, 0.5f));
  child->setPosition(box.width / 2, box.height / 2);
}

// Null for no name or an unknown one.
eng::Node* spriteOfFrame(const char* name) {
  return name && *name ? eng::Sprite::createWithSpriteFrameName(name) : nullptr;
}
}  // namespace

// ---- item

CZorPickerItem* CZorPickerItem::create(int id, eng::Node* image, eng::Node* unselected, eng::Node* selected) {
  return eng::createWith<CZorPickerItem>(id, image, unselected, selected);
}

CZorPickerItem* CZorPickerItem::create(int id, const char* image, const char* unselected, const char* selected) {
  return create(id, spriteOfFrame(image), spriteOfFrame(unselected), spriteOfFrame(selected));
}

// The image is required and sets the item's size; the two overlays are optional and are centred on
// it. The centred anchor matters because the picker positions items by their centres and scales
// them there.
bool CZorPickerItem::init(int id, eng::Node* image, eng::Node* unselected, eng::Node* selected) {
  if (!image || !CZorControl::init()) return false;
  m_id = id;
  eng::Size size = image->getContentSize();
  setContentSize(size);
  ignoreAnchorPointForPosition(false);
  setAnchorPoint(eng::Point(0.5f, 0.5f));
  centreIn(image, size);
  addChild(image);
  for (eng::Node* n : {unselected, selected}) {
    if (!n) continue;
    centreIn(n, size);
    addChild(n);
  }
  m_unselected = unselected;
  m_selectedOverlay = selected;
  UpdateLayout();
  return true;
}

void CZorPickerItem::setSelected(bool selected) {
  if (selected == m_selected) return;
  m_selected = selected;
  needsLayout();
}

// Hides both overlays, then shows at most one. A selected item without a selected overlay keeps
// showing its unselected one.
void CZorPickerItem::UpdateLayout() {
  CZorControl::UpdateLayout();
  eng::Node* unselected = m_unselected;
  eng::Node* selected = m_selectedOverlay;
  if (unselected) unselected->setVisible(false);
  if (selected) selected->setVisible(false);
  if (m_selected && selected)
    selected->setVisible(true);
  else if (unselected)
    unselected->setVisible(true);
}

// ---- picker

CZorPicker* CZorPicker::create(const eng::Size& size, const eng::Size& itemSize, const char* background) {
  CZorPicker* p = new CZorPicker;
  if (!p->Init(size, itemSize, background)) {
    p->release();
    return nullptr;
  }
  return eng::autoreleased(p);
}

CZorPicker::CZorPicker() : m_items(eng::Array::create()) {
  m_items->retain();
  m_touchPriority = GamePriority_Button;
}

CZorPicker::~CZorPicker() { m_items->release(); }

bool CZorPicker::Init(const eng::Size& size, const eng::Size& itemSize, const char* background) {
  if (!CZorControl::init()) return false;
  eng::Size own = size;
  // The background frame is consulted only for its size, and only when both given dimensions are
  // zero.
  if (background && *background && size.width == 0 && size.height == 0) {
    if (eng::Node* sprite = spriteOfFrame(background)) own = sprite->getContentSize();
  }
  setContentSize(own);
  setTouchEnabled(false);
  m_itemSize = itemSize;
  ignoreAnchorPointForPosition(false);
  setAnchorPoint(eng::Point(0.5f, 0.5f));
  needsLayout();
  return true;
}

bool CZorPicker::addItem(int id, const char* frame) { return addItem(id, spriteOfFrame(frame), nullptr, nullptr); }
bool CZorPicker::addItem(int id, eng::Node* image) { return addItem(id, image, nullptr, nullptr); }
bool CZorPicker::addItem(int id, const char* image, const char* unselected, const char* selected) {
  return addItem(id, spriteOfFrame(image), spriteOfFrame(unselected), spriteOfFrame(selected));
}

// A new item joins the end of the ring, wherever the ring has been turned to, and the spacing
// shrinks to a full circle divided by the new count. Selecting the front matters for the first
// item; later calls find it already selected and do nothing.
bool CZorPicker::addItem(int id, eng::Node* image, eng::Node* unselected, eng::Node* selected) {
  CZorPickerItem* item = CZorPickerItem::create(id, image, unselected, selected);
  if (!item) return false;
  m_items->addObject(item);
  m_ring.push_back(item);
  addChild(item);
  m_ring.front()->setSelected(true);
  m_step = static_cast<float>(kTwoPi / m_ring.size());
  return true;
}

unsigned CZorPicker::count() const { return m_items->count(); }

CZorPickerItem* CZorPicker::atItem(int index) const {
  if (index < 0 || static_cast<unsigned>(index) >= m_items->count()) return nullptr;
  return static_cast<CZorPickerItem*>(m_items->objectAtIndex(index));
}

// When ids repeat, the item added first is found.
CZorPickerItem* CZorPicker::getItem(int id) const {
  for (eng::Object* o : *m_items) {
    auto* item = static_cast<CZorPickerItem*>(o);
    if (item->getID() == id) return item;
  }
  return nullptr;
}

int CZorPicker::getCurrentID() const { return m_ring.empty() ? -1 : m_ring.front()->getID(); }

void CZorPicker::next() { startTurn(false); }
void CZorPicker::previous() { startTurn(true); }

// A call during a running turn sets the same one-step target again, so calls do not queue up
// further steps. The m_turning test keeps the update from being scheduled twice.
void CZorPicker::startTurn(bool backward) {
  if (m_ring.empty()) return;
  m_target = m_step;
  m_backward = backward;
  if (m_target > 0 && !m_turning) {
    m_turning = true;
    scheduleUpdate();
  }
}

// From the order A, B, C a forward step gives C, A, B and a backward step gives B, C, A. The old
// front is deselected before the rotation, while it can still be reached as the front.
void CZorPicker::stepRing(bool backward) {
  if (m_ring.size() < 2) return;
  m_ring.front()->setSelected(false);
  if (backward) {
    m_ring.push_back(m_ring.front());
    m_ring.pop_front();
  } else {
    m_ring.push_front(m_ring.back());
    m_ring.pop_back();
  }
  m_ring.front()->setSelected(true);
}

void CZorPicker::update(float dt) {
  // The event fired below runs outside handlers that may drop the last reference to this picker.
  eng::Retained hold(this);
  m_r += kTurnSpeed * dt;
  // Rotating the ring by one place and taking one step off m_r cancel out, so nothing jumps on
  // screen. With four items a step is about 1.57 radians, which takes about 0.79 seconds at this
  // speed.
  if (m_r >= m_step) {
    stepRing(m_backward);
    m_r -= m_step;
    m_target -= m_step;
    onCurrentChange(getCurrentID());
  }
  if (m_r >= m_target) {
    m_r = 0;
    m_target = 0;
    m_turning = false;
    unscheduleUpdate();
  }
  UpdateLayout();
}

void CZorPicker::onCurrentChange(int id) {
  fireControlEvent(SelectChange, id);
  needsLayout();
}

void CZorPicker::UpdateLayout() {
  CZorControl::UpdateLayout();
  size_t n = m_ring.size();
  if (n == 0) return;
  eng::Point c = ScreenHelper::GetPoint(this, ScreenHelper::OrientateCenter, eng::Point());
  float W = m_contentSize.width, H = m_contentSize.height;
  float w = m_itemSize.width, h = m_itemSize.height;
  float a = (W - w) / 2, b = (H - h) / 2;
  for (size_t i = 0; i < n; ++i) {
    float theta = static_cast<float>(kTwoPi / n * i);
    // Forward adds the angle, so the last item travels the remaining step to the front; backward
    // subtracts it, so the second item does. This must agree with the end stepRing takes from.
    float phi = m_backward ? theta - m_r : theta + m_r;
    float x = static_cast<float>(a * std::sin(static_cast<double>(phi)));
    float y = static_cast<float>(b * std::cos(static_cast<double>(phi)));
    CZorPickerItem* item = m_ring[i];
    item->setPosition(c.x + x, c.y - y);
    // An item as tall as the picker leaves no depth to spread over: all stand in front.
    float depth = H - h > 0 ? (item->getPositionY() - h / 2) / (H - h) : 0;
    // Depth runs from 0 at the front to 1 at the back. With a picker 300 high and items 100 high,
    // the front centre at y 50 gives scale 1 and the back one at y 250 gives 0.7.
    item->setScale(1 - 0.3f * depth);
    item->UpdateLayout();
  }
  std::vector<CZorPickerItem*> byHeight(m_ring.begin(), m_ring.end());
  // The lowest item receives the highest z, and items at equal height keep their ring order.
  std::stable_sort(byHeight.begin(), byHeight.end(), [](CZorPickerItem* l, CZorPickerItem* r) {
    return l->getPositionY() < r->getPositionY();
  });
  int z = static_cast<int>(n);
  for (CZorPickerItem* item : byHeight) reorderChild(item, z--);
}

bool CZorPicker::touchBegan(eng::Touch* touch) {
  if (!CZorControl::touchBegan(touch)) return false;
  // A second finger is refused while a press or drag is under way.
  if (m_touchDown || m_moved || !isTouchInside(touch)) return false;
  m_dragStart = convertTouchToNodeSpace(touch);
  m_touchDown = true;
  m_moved = false;
  m_dragVector = eng::Point();
  return true;
}

void CZorPicker::touchMoved(eng::Touch* touch) {
  if (!isVisible() || !isEnabled()) return;
  m_moved = true;
  m_dragVector = convertTouchToNodeSpace(touch) - m_dragStart;
  Dov::XLog("moveDistance %f %f", m_dragVector.x, m_dragVector.y);
  float W = m_contentSize.width;
  // Dragging across the full width is one full turn: at width 400, moving 100 to the left gives a
  // quarter turn backward. The angle is measured from the drag's start, so it replaces m_r instead
  // of adding to it.
  float angle = W > 0 ? static_cast<float>(std::fabs(m_dragVector.x) / W * kTwoPi) : 0;
  m_backward = m_dragVector.x < 0;
  m_r = m_target = angle;
  needsLayout();
}

void CZorPicker::snapToNearest() {
  if (m_ring.empty() || m_step <= 0) return;
  CZorPickerItem* before = m_ring.front();
  // With five items a step is about 1.257, so 1.9 radians is 1.51 steps and rounds to 2. An angle
  // just short of a full circle rounds to 5, which the remainder turns into 0 steps.
  long steps = std::lround(std::fmod(static_cast<double>(m_r), kTwoPi) / m_step) % static_cast<long>(m_ring.size());
  for (long i = 0; i < steps; ++i) stepRing(m_backward);
  m_r = m_target = 0;
  if (m_turning) {
    m_turning = false;
    unscheduleUpdate();
  }
  needsLayout();
  // Comparing the front before and after gives one report for the whole drag, and none when the
  // ring returns to the same item.
  if (m_ring.front() != before) onCurrentChange(getCurrentID());
}

void CZorPicker::touchEnded(eng::Touch* touch) {
  eng::Retained hold(this);
  bool dragged = m_moved;
  // The drag flags are cleared before snapping, so handlers of the change event find the drag
  // already over.
  m_touchDown = false;
  m_moved = false;
  if (dragged && !touchCancelling()) {
    snapToNearest();
  } else if (dragged) {  // a cancelled drag turns nothing: the ring goes back to rest
    m_r = m_target = 0;
    needsLayout();
  }
  CZorControl::touchEnded(touch);
}
