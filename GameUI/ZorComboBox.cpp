/*
 * Builds a box with a drop button and a value label, and shows or hides a list of rows that hangs
 * under it. Touches go through touchBegan, touchMoved and touchEnded to onDropDown, which flips
 * the open flag, and updateList then brings the list's size, position and visibility in line with
 * that flag. A choice goes through setCurrentIndex, whether it comes from code or from the list's
 * report to OnListViewSelected, and ends in onCurrentChange, which calls the registered handler.
 * Rows are counted by reference: the box holds one for its row table and another for the chosen
 * row.
 */
#include "GameUI/ZorComboBox.h"
#include <algorithm>
#include "GameUI/FrameSprites.h"
#include "engine/ActionInterval.h"
#include "engine/Factory.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Touch.h"
#include "pelFont/LabelPelFont.h"
#include "support/ScreenHelper.h"

namespace {
// The drop button takes this long to grow to kZoomScale when pressed, and as long to shrink back.
constexpr float kZoomTime = 0.05f;
constexpr float kZoomScale = 1.1f;

// A centred label of the font with a black outline colour, as large as the box it sits in;
// null when the font is not installed. Pending release.
LabelPelFont* centredLabel(const char* fontName, int fontSize, const eng::Size& box) {
  LabelPelFont* label = LabelPelFont::Create(fontName ? fontName : "");
  if (!label) return nullptr;
  label->autorelease();
  label->SetFontSize(fontSize);
  label->SetStrokerColor(eng::Color3B(0, 0, 0));
  label->setMaxSize(box, false);
  label->setTextAlignment(1, 1);
  return label;
}
}  // namespace

// ---- row

CZorComboBoxNode* CZorComboBoxNode::create(int index, const eng::Size& size, const char* fontName, int fontSize,
                                           const char* frame) {
  return eng::createWith<CZorComboBoxNode>(index, size, fontName, fontSize, frame);
}

// Gives back the reference that setValue took on the value object.
CZorComboBoxNode::~CZorComboBoxNode() {
  if (m_value) m_value->release();
}

// Both parts are created before either is added, so a missing frame or font fails the row while it
// still has no children.
bool CZorComboBoxNode::Init(int index, const eng::Size& size, const char* fontName, int fontSize, const char* frame) {
  m_index = index;
  setContentSize(size);
  eng::Scale9Sprite* highlight = zorui::nineSliceSprite(frame);
  LabelPelFont* label = centredLabel(fontName, fontSize, size);
  if (!highlight || !label) return false;
  eng::Point centre(size.width / 2, size.height / 2);
  highlight->setContentSize(size);
  highlight->setPosition(centre);
  highlight->setVisible(false);
  addChild(highlight);
  label->setPosition(centre);
  addChild(label);
  m_highlight = highlight;
  m_label = label;
  return true;
}

// Null text is stored as an empty string, so getText always has a string to return. The new value
// is retained and the previous one let go, and the label is updated only while it still exists.
void CZorComboBoxNode::setValue(const char* text, eng::Object* value) {
  m_text = text ? text : "";
  eng::assignRetained(m_value, value);
  if (LabelPelFont* label = m_label) label->SetText(m_text.c_str());
}

void CZorComboBoxNode::onSelected(bool selected) {
  if (eng::Scale9Sprite* highlight = m_highlight) highlight->setVisible(selected);
}

// ---- set-up

CZorComboBox* CZorComboBox::create(const char* background, const eng::Size& size, const char* button,
                                   const char* disabledButton, const char* listBackground, const char* scrollBar,
                                   const char* rowSelection, const char* fontName, int fontSize) {
  return eng::createWith<CZorComboBox>(background, size, button, disabledButton, listBackground, scrollBar,
                                       rowSelection, fontName, fontSize);
}

CZorComboBox::CZorComboBox() { m_touchPriority = GamePriority_Button; }

// The chosen row usually has two references from this box, one as a table entry and one as the
// choice, so both are released.
CZorComboBox::~CZorComboBox() {
  for (CZorComboBoxNode* row : m_rows) row->release();
  if (m_chosen) m_chosen->release();
}

bool CZorComboBox::Init(const char* background, const eng::Size& size, const char* button,
                        const char* disabledButton, const char* listBackground, const char* scrollBar,
                        const char* rowSelection, const char* fontName, int fontSize) {
  if (!CZorControl::init()) return false;
  m_fontName = fontName ? fontName : "";
  m_fontSize = fontSize;
  m_rowSelectionFrame = rowSelection ? rowSelection : "";
  setTouchEnabled(true);

  eng::Node* bg = nullptr;
  // A size of 0 by 0 means the box takes the natural size of the background frame. With either
  // side set, for example 200 by 30, the frame is stretched as a nine-slice to exactly that size.
  if (size.width == 0 && size.height == 0)
    bg = zorui::trimmedFrameSprite(background);
  else
    bg = zorui::nineSliceSprite(background);
  if (!bg) return false;
  if (size.width != 0 || size.height != 0) bg->setContentSize(size);
  bg->ignoreAnchorPointForPosition(true);
  // The size is read back from the background, since in the 0 by 0 case it is known only now. The
  // button, list, rows and label below are measured from it.
  const eng::Size box = bg->getContentSize();
  setContentSize(box);
  addChild(bg);

  eng::Sprite* drop = zorui::frameSprite(button);
  // The normal button is required, while a missing disabled button is accepted and later code
  // tests for it.
  if (!drop) return false;
  eng::Sprite* disabledDrop = zorui::frameSprite(disabledButton);
  const eng::Point rightMiddle = ScreenHelper::GetPoint(eng::Rect(eng::Point(), box), ScreenHelper::OrientateRight);
  for (eng::Sprite* b : {drop, disabledDrop}) {
    if (!b) continue;
    b->setAnchorPoint(eng::Point(1, 0.5f));
    b->setPosition(rightMiddle);
    addChild(b);
  }
  if (disabledDrop) disabledDrop->setVisible(false);
  m_button = drop;
  m_disabledButton = disabledDrop;

  // The list is built only when the scroll bar frame is found. Without it the box still stores
  // rows and accepts setCurrentIndex, but onDropDown has nothing to open.
  if (eng::SpriteFrame* bar = scrollBar ? eng::SpriteFrameCache::shared()->spriteFrameByName(scrollBar) : nullptr) {
    const float barWidth = bar->getRect().size.width;
    // Rows leave room for the scroll bar: a box of 200 by 30 with a bar 12 wide gives rows of 188
    // by 30.
    m_rowSize = eng::Size(box.width - barWidth, box.height);
    CListView* list = CListView::create(box, box, ListViewTypeDirectionVertical, 1, listBackground, scrollBar,
                                        static_cast<int>(barWidth));
    if (!list) return false;
    addChild(list);
    list->setVisible(false);
    // The list starts closed, so it is paused as well as hidden. updateList resumes it on opening.
    list->pauseSchedulerAndActions();
    list->setClippingToBounds(true);
    list->setBounceable(false);
    list->setListViewDelegate(this);
    m_list = list;
    updateList();
  } else {
    m_rowSize = box;
  }

  // The label is centred in the space left of the button. With a box 200 wide and a button 30
  // wide, it is 170 wide and centred at x = 85.
  const float buttonWidth = drop->getContentSize().width;
  LabelPelFont* label = centredLabel(fontName, fontSize, eng::Size(box.width - buttonWidth, box.height));
  if (!label) return false;
  label->setPosition(box.width / 2 - buttonWidth / 2, box.height / 2);
  addChild(label);
  m_valueLabel = label;

  needsLayout();
  setPosition(50, 400);
  return true;
}

// ---- rows

void CZorComboBox::AddItem(const char* text, eng::Object* value) {
  if (!text) return;
  // The row's index is the table size before it is added, so the first row gets 0 and numbering
  // starts again at 0 after clear. The index must match the table position, because
  // OnListViewSelected passes it back to setCurrentIndex.
  CZorComboBoxNode* row = CZorComboBoxNode::create(static_cast<int>(m_rows.size()), m_rowSize, m_fontName.c_str(),
                                                   m_fontSize, m_rowSelectionFrame.c_str());
  if (!row) return;
  row->setValue(text, value);
  // This reference belongs to m_rows and is given back in clear or in the destructor. It keeps the
  // row alive even when there is no list to hold it.
  row->retain();
  m_rows.push_back(row);
  if (CListView* list = m_list) list->addItem(row);
  updateList();
}

// Any index outside the table gives null, negative ones included, and the item getters and
// setCurrentIndex rely on that.
CZorComboBoxNode* CZorComboBox::getItem(int index) const {
  return index >= 0 && index < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(index)] : nullptr;
}

eng::Object* CZorComboBox::getItemValue(int index) const {
  CZorComboBoxNode* row = getItem(index);
  return row ? row->getValue() : nullptr;
}

// The returned pointer refers to the row's own string, so it is good only until that row's text
// changes or the row is destroyed.
const char* CZorComboBox::getItemText(int index) const {
  CZorComboBoxNode* row = getItem(index);
  return row ? row->getText().c_str() : nullptr;
}

// These three read the kept row and not the table, so after clear they still answer for the last
// choice. With no choice they give -1 or null.
int CZorComboBox::getCurrentIndex() const { return m_chosen ? m_chosen->getIndex() : -1; }
eng::Object* CZorComboBox::getCurrentValue() const { return m_chosen ? m_chosen->getValue() : nullptr; }
const char* CZorComboBox::getCurrentText() const { return m_chosen ? m_chosen->getText().c_str() : nullptr; }

// The list lets go of its rows first, then the box drops its own references. The chosen row
// survives through the separate reference in m_chosen.
void CZorComboBox::clear() {
  if (CListView* list = m_list) list->removeAllItem();
  for (CZorComboBoxNode* row : m_rows) row->release();
  m_rows.clear();
  updateList();
}

// ---- choosing

void CZorComboBox::setChosen(CZorComboBoxNode* row) { eng::assignRetained(m_chosen, row); }

// The old row loses its highlight before the new one gets it, so choosing the same row again
// leaves it lit. The object is held because the handler called at the end may remove the box.
void CZorComboBox::setCurrentIndex(int index) {
  eng::Retained hold(this);
  if (m_chosen) m_chosen->onSelected(false);
  setChosen(nullptr);
  if (CZorComboBoxNode* row = getItem(index)) {
    setChosen(row);
    row->onSelected(true);
    if (LabelPelFont* label = m_valueLabel) label->SetText(row->getText().c_str());
  }
  if (CListView* list = m_list) {
    // The list reports its new current cell back to us; that report only closes the list,
    // so the choice below is reported once.
    bool outer = !m_choosing;
    m_choosing = true;
    list->setCurrentWithIndex(index);
    // Only the call that raised the flag lowers it, so a nested call would leave it raised for the
    // outer one.
    if (outer) m_choosing = false;
  }
  // Reports the resulting choice and not the argument: asking for index 7 among 3 rows leaves
  // nothing chosen and reports -1.
  onCurrentChange(getCurrentIndex());
}

void CZorComboBox::onCurrentChange(int index) {
  eng::Retained hold(this);
  const ControlEvent* record = getControlEvent(ComboBoxEventCurrentChange);
  if (!record) return;
  ControlEvent e = *record;  // a handler may replace its own record
  if (e.script)
    callScript(e.scriptHandler, ScriptVariant::create<int>(index));  // the index alone, never the box
  else
    callNative(e, index);
}

// A tap on row 2 arrives with m_choosing false and calls setCurrentIndex(2). If the list then
// reports its new cell back here, the flag is set, so that inner report skips the choice and just
// closes.
void CZorComboBox::OnListViewSelected(eng::Node* node) {
  auto* row = dynamic_cast<CZorComboBoxNode*>(node);
  if (!row) return;
  if (!m_choosing) setCurrentIndex(row->getIndex());
  setOpen(false);
}

void CZorComboBox::OnListViewChicked(eng::Node*) {}

// ---- list

void CZorComboBox::setOpen(bool open) {
  m_open = open;
  updateList();
}

// The height is capped at kMaxShownRows: 8 rows of height 30 give a view of 150 placed at y =
// -150, while 2 rows give 60 at y = -60. The negative offset puts the view below the box, so it
// must be set again whenever the row count changes.
void CZorComboBox::updateList() {
  CListView* list = m_list;
  if (!list) return;
  const float shown = static_cast<float>(std::min<size_t>(m_rows.size(), kMaxShownRows));
  const eng::Size view(m_contentSize.width, m_rowSize.height * shown);
  list->setViewSize(view);
  list->setPosition(0, -view.height);
  list->setVisible(m_open);
  if (m_open)
    list->resumeSchedulerAndActions();
  else
    list->pauseSchedulerAndActions();
}

// An empty list is not opened, and a tap while it is open closes it.
void CZorComboBox::onDropDown() {
  if (m_list && !m_rows.empty()) setOpen(!m_open);
}

// ---- touches

bool CZorComboBox::touchBegan(eng::Touch* touch) {
  if (!isVisible() || !isEnabled()) return false;
  if (!isTouchInside(touch)) {
    CListView* list = m_list;
    // The list is a child, so its bounding box is in this node's space and the touch is converted
    // to match. A touch on the open list leaves it open, and in either case the touch is not
    // claimed here.
    if (m_open && (!list || !list->getBoundingBox().containsPoint(convertTouchToNodeSpace(touch)))) setOpen(false);
    return false;
  }
  // A box on a hidden page or under a disabled parent does not open.
  if (m_pressed || !CZorControl::touchBegan(touch)) return false;
  onTouchDown();
  return true;
}

// The pressed state follows the finger: sliding off the box releases the button and sliding back
// presses it again. If the box is disabled or hidden during the touch, the button is released at
// once.
void CZorComboBox::touchMoved(eng::Touch* touch) {
  eng::Retained hold(this);
  if (!isEnabled() || !isVisible()) {
    if (m_pressed) onTouchUp();
  } else {
    bool inside = isTouchInside(touch);
    if (inside && !m_pressed)
      onTouchDown();
    else if (!inside && m_pressed)
      onTouchUp();
  }
  CZorControl::touchMoved(touch);
}

void CZorComboBox::touchEnded(eng::Touch* touch) {
  eng::Retained hold(this);
  // A cancelled touch also arrives here through CZorControl::touchCancelled. It must release the
  // button but not count as a click.
  if (touchCancelling() || !isEnabled() || !isVisible()) {
    if (m_pressed) onTouchUp();
  } else {
    onTouchUp();
    if (isTouchInside(touch)) onTochChick();
  }
  CZorControl::touchEnded(touch);
}

void CZorComboBox::onTouchDown() {
  m_pressed = true;
  needsLayout();
  zoomStep();
}

void CZorComboBox::onTouchUp() {
  m_pressed = false;
  needsLayout();
  zoomStep();
}

void CZorComboBox::zoomStep() {
  eng::Sprite* drop = m_button;
  if (!drop) return;
  // Stopping the running zoom by its tag keeps a quick press and release from leaving two scale
  // actions working against each other.
  drop->stopActionByTag(kZoomTag);
  if (!m_zoom) return;
  // A disabled box goes back to scale 1 even while it is pressed.
  eng::Action* zoom = eng::ScaleTo::create(kZoomTime, m_pressed && isEnabled() ? kZoomScale : 1.0f);
  zoom->setTag(kZoomTag);
  drop->runAction(zoom);
}

void CZorComboBox::onTochChick() { onDropDown(); }

// ---- layout

void CZorComboBox::UpdateLayout() {
  // The base call clears the dirty flag. Without it the layout would run again at each drawing.
  CZorControl::UpdateLayout();
  eng::Sprite* disabledDrop = m_disabledButton;
  // Without a disabled image the normal button stays visible, so the box never loses its button by
  // being disabled.
  bool disabled = !isEnabled() && disabledDrop;
  if (eng::Sprite* drop = m_button) drop->setVisible(!disabled);
  if (disabledDrop) disabledDrop->setVisible(disabled);
}
