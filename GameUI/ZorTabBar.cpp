/*
 * Shows a row or column of tabs in a list view and keeps one of them current. Tabs live both in
 * m_tabs and in the list, at the same index, and are looked up by id through indexOf. A selection
 * by touch or by setCurrentTab arrives at OnListViewSelected, which moves the selected look, shows
 * the page with the same id in the associated stacked view and then reports the id to the
 * registered handler. Each tab is a control of its own that picks one of up to three images from
 * its enabled and selected flags.
 */
#include "GameUI/ZorTabBar.h"
#include "GameUI/ZorButton.h"
#include "GameUI/ZorStackedView.h"
#include "engine/Array.h"
#include "engine/Factory.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "pelFont/LabelPelBFont.h"

namespace {
bool named(const char* name) { return name && *name; }
const char* text(const std::string& s) { return s.c_str(); }

void centreIn(eng::Node* child, const eng::Size& size) {
  child->ignoreAnchorPointForPosition(false);
  child->setAnchorPoint(eng::Point(0.5f, 0.5f));
  child->setPosition(size.width / 2, size.height / 2);
}
}  // namespace

// ---- tab button

CZorTabBar::CZorTabButton* CZorTabBar::CZorTabButton::create(const eng::Size& size, const char* normal,
                                                           const char* selected, const char* disabled,
                                                           const char* font) {
  return eng::createWith<CZorTabButton>(size, normal, selected, disabled, font);
}

// Only the normal image and the caption are required; a missing selected or disabled image leaves
// its slot empty and shownImage falls back. Everything that can fail is created before the first
// addChild, so a refused tab has no children yet.
bool CZorTabBar::CZorTabButton::Init(const eng::Size& size, const char* normal, const char* selected,
                                     const char* disabled, const char* font) {
  if (!CZorControl::init()) return false;
  ignoreAnchorPointForPosition(false);
  setAnchorPoint(eng::Point(0.5f, 0.5f));
  eng::SpriteFrame* frame = named(normal) ? eng::SpriteFrameCache::shared()->spriteFrameByName(normal) : nullptr;
  if (!frame) return false;
  // A picture that already has the tab's size is used as a plain sprite, any other as a nine-slice
  // picture that can be stretched. The normal picture decides for all three, so the selected and
  // disabled ones should match its size.
  bool plain = frame->getRect().size == size;
  auto image = [&](const char* name) -> eng::Node* {
    if (!named(name)) return nullptr;
    if (plain) return eng::Sprite::createWithSpriteFrameName(name);
    return eng::Scale9Sprite::createWithSpriteFrameName(name);
  };
  eng::Node* images[] = {image(normal), image(selected), image(disabled)};
  if (!images[0]) return false;
  LabelPelBFont* caption = LabelPelBFont::create(font);
  if (!caption) return false;
  caption->setMaxSize(size, false);
  caption->setTextAlignment(1, 1);
  setContentSize(size);
  for (eng::Node* n : images) {
    if (!n) continue;
    n->setContentSize(size);
    centreIn(n, size);
    addChild(n);
  }
  centreIn(caption, size);
  // Drawn above the images, which are added at the default order.
  addChild(caption, 1);
  m_normal = images[0];
  m_selected = images[1];
  m_disabled = images[2];
  m_caption = caption;
  needsLayout();
  return true;
}

// A null text keeps the caption as it is.
void CZorTabBar::CZorTabButton::setText(const char* text) {
  LabelPelBFont* caption = m_caption;
  if (caption && text) caption->SetText(text);
}

// The flag changes the look, and the bar reads it to refuse touches; setCurrentTab can still
// select a disabled tab.
void CZorTabBar::CZorTabButton::setEnabled(bool enabled) {
  m_tabEnabled = enabled;
  needsLayout();
}

void CZorTabBar::CZorTabButton::setSelected(bool selected) {
  m_tabSelected = selected;
  needsLayout();
}

// Disabled comes before selected, and each counts only if its image exists. A tab that is both,
// without a disabled image, shows the selected one; with neither image it shows the normal one.
eng::Node* CZorTabBar::CZorTabButton::shownImage() const {
  if (eng::Node* disabled = m_disabled; disabled && !m_tabEnabled) return disabled;
  if (eng::Node* selected = m_selected; selected && m_tabSelected) return selected;
  return m_normal;
}

void CZorTabBar::CZorTabButton::UpdateLayout() {
  CZorControl::UpdateLayout();
  eng::Node* shown = shownImage();
  // Visibility is set on all three images each time, so the one shown before is hidden in the same
  // pass.
  for (eng::Node* n : {m_normal.get(), m_selected.get(), m_disabled.get()})
    if (n) n->setVisible(n == shown);
}

// ---- tab bar

CZorTabBar* CZorTabBar::create(const eng::Size& barSize, const eng::Size& tabSize, int type, const char* background,
                               const char* normal, const char* selected, const char* disabled, const char*,
                               const char* left, const char* right) {
  CZorTabBar* bar = new CZorTabBar;
  // The captions always use the game's own font, whatever the caller names.
  if (!bar->Init(barSize, tabSize, type, background, normal, selected, disabled, kCaptionFont, left, right)) {
    bar->release();
    return nullptr;
  }
  return eng::autoreleased(bar);
}

CZorTabBar* CZorTabBar::create(const eng::Size& barSize, const eng::Size& tabSize, int type, const char* background,
                               const char* normal, const char* selected, const char* disabled, const char* font) {
  return create(barSize, tabSize, type, background, normal, selected, disabled, font, nullptr, nullptr);
}

CZorTabBar* CZorTabBar::create(const eng::Size& barSize, int type, const char* background, const char* normal,
                               const char* selected, const char* disabled, const char* font) {
  // The empty tab size tells Init to take the size of the normal picture.
  return create(barSize, eng::Size(), type, background, normal, selected, disabled, font);
}

CZorTabBar* CZorTabBar::create(const eng::Size& barSize, int type, const char* background, const char* normal,
                               const char* selected, const char* font) {
  return create(barSize, type, background, normal, selected, nullptr, font);
}

CZorTabBar* CZorTabBar::create(const eng::Size& barSize, const char* background, const char* normal,
                               const char* selected, const char* font) {
  return create(barSize, 0, background, normal, selected, font);
}

// The array comes from create without a lasting reference, so the bar retains it here and releases
// it in the destructor.
CZorTabBar::CZorTabBar() : m_tabs(eng::Array::create()) { m_tabs->retain(); }

CZorTabBar::~CZorTabBar() {
  // If the list outlives the bar, it must not call back into a destroyed delegate.
  if (CListView* list = m_list) list->setListViewDelegate(nullptr);
  m_tabs->release();
}

bool CZorTabBar::Init(const eng::Size& barSize, const eng::Size& tabSize, int type, const char* background,
                      const char* normal, const char* selected, const char* disabled, const char* font,
                      const char* left, const char* right) {
  if (!CZorControl::init()) return false;
  m_barSize = barSize;
  m_tabSize = tabSize;
  // Any value other than horizontal means vertical, so the rest of the code has two cases to
  // handle.
  m_type = type != TabBarType_Horizontal ? TabBarType_Vertical : TabBarType_Horizontal;
  m_normal = normal ? normal : "";
  m_selected = selected ? selected : "";
  m_disabled = disabled ? disabled : "";
  m_font = font ? font : "";
  eng::SpriteFrameCache* frames = eng::SpriteFrameCache::shared();
  // A size counts as not given when both its sides are 0. It is then read from the background
  // picture, and for a tab from the normal picture; without that picture the bar is refused. A
  // size with one side of 0 is used as it stands.
  if (m_barSize.width == 0 && m_barSize.height == 0) {
    eng::SpriteFrame* f = named(background) ? frames->spriteFrameByName(background) : nullptr;
    if (!f) return false;
    m_barSize = f->getRect().size;
  }
  if (m_tabSize.width == 0 && m_tabSize.height == 0) {
    eng::SpriteFrame* f = named(normal) ? frames->spriteFrameByName(normal) : nullptr;
    if (!f) return false;
    m_tabSize = f->getRect().size;
  }
  int direction = m_type == TabBarType_Vertical ? ListViewTypeDirectionVertical : ListViewTypeHorizontal;
  CListView* list = CListView::create(m_barSize, m_tabSize, direction, 1, background, nullptr, 0);
  if (!list) return false;
  list->setClippingToBounds(false);
  list->setListViewDelegate(this);
  list->setTouchPriority(GamePriority_Button);
  addChild(list);
  m_list = list;
  setContentSize(eng::Size());
  // Both side buttons are optional: a name that is null or empty, or a button that cannot be made,
  // leaves the link null and the bar still works. They are added without a position.
  for (auto side : {std::make_pair(left, &m_left), std::make_pair(right, &m_right)}) {
    CZorButton* button = named(side.first) ? CZorButton::create(side.first) : nullptr;
    if (button) addChild(button);
    *side.second = button;
  }
  return true;
}

unsigned CZorTabBar::tabCount() const { return m_tabs->count(); }

// Null for an index out of range, including the -1 of indexOf, so lookups by an unknown id end
// here. The cast holds because addItem is where tabs enter the array, and it adds nothing else.
CZorTabBar::CZorTabButton* CZorTabBar::tabAt(int index) const {
  if (index < 0 || unsigned(index) >= m_tabs->count()) return nullptr;
  return static_cast<CZorTabButton*>(m_tabs->objectAtIndex(unsigned(index)));
}

// Searches from the front, so when two tabs share an id the first one added is found.
int CZorTabBar::indexOf(int id) const {
  for (unsigned i = 0; i < m_tabs->count(); ++i)
    if (tabAt(int(i))->id() == id) return int(i);
  return -1;
}

void CZorTabBar::addItem(int id, const char* caption, bool enabled) {
  CZorTabButton* tab = CZorTabButton::create(m_tabSize, text(m_normal), text(m_selected), text(m_disabled),
                                             text(m_font));
  if (!tab) return;
  tab->setID(id);
  tab->setText(caption);
  tab->setEnabled(enabled);
  // Added at the end of both the array and the list. The two must keep the same order, since
  // removeAt and setCurrentTab use an array index on the list. A new tab is not selected.
  m_tabs->addObject(tab);
  if (CListView* list = m_list) list->addItem(tab);
  needsLayout();
}

void CZorTabBar::removeAt(int index) {
  CZorTabButton* tab = tabAt(index);
  if (!tab) return;
  // Cleared before the removal, which may destroy the tab. No other tab takes its place:
  // getCurrentTab gives -1 until the next selection, and the stacked view keeps its page.
  if (tab == m_current) m_current = nullptr;
  m_tabs->removeObjectAtIndex(unsigned(index));
  if (CListView* list = m_list) list->removeItem(index);
}

void CZorTabBar::removeItem(int id) { removeAt(indexOf(id)); }

void CZorTabBar::removeAllItem() {
  // From the last to the first, so a removal does not shift the tabs still to be removed.
  for (int i = int(m_tabs->count()) - 1; i >= 0; --i) removeAt(i);
}

void CZorTabBar::setItemEnabled(int id, bool enabled) {
  if (CZorTabButton* tab = getTabItemNode(id)) tab->setEnabled(enabled);
}

bool CZorTabBar::itemEnabled(int id) const {
  CZorTabButton* tab = getTabItemNode(id);
  return tab && tab->enabled();
}

// Does not mark the tab itself but goes through the list, so that a script's choice and a touch
// share one path. An unknown id changes nothing.
void CZorTabBar::setCurrentTab(int id) {
  int index = indexOf(id);
  if (index < 0) return;
  CListView* list = m_list;
  if (!list) return;
  // Handlers run during the call may release the bar, and m_byScript is written after it.
  eng::Retained hold(this);
  // Set for the length of the call: it lets OnListViewSelected accept a disabled tab, which a
  // touch cannot select.
  m_byScript = true;
  list->setCurrentWithIndex(index);
  m_byScript = false;
}

int CZorTabBar::getCurrentTab() const { return m_current ? m_current->id() : -1; }

void CZorTabBar::setAssociateStackedView(CZorStackedView* view) { m_view = view; }

CZorTabBar::CZorTabButton* CZorTabBar::getTabItemNode(int id) const { return tabAt(indexOf(id)); }

void CZorTabBar::setClippingToBounds(bool clip) {
  if (CListView* list = m_list) list->setClippingToBounds(clip);
}

void CZorTabBar::OnListViewChicked(eng::Node*) {}

void CZorTabBar::OnListViewSelected(eng::Node* node) {
  auto* tab = dynamic_cast<CZorTabButton*>(node);
  // Choosing the current tab again does nothing. This also ends the nested call when a refused
  // touch sends the list back to the current tab.
  if (!tab || tab == m_current) return;
  eng::Retained hold(this);
  if (!tab->enabled() && !m_byScript) {
    // A touch on a disabled tab: the list goes back to the tab that is current.
    if (CListView* list = m_list) list->setCurrentWithIndex(m_current ? int(m_tabs->indexOfObject(m_current)) : -1);
    return;
  }
  // The old tab loses its look before m_current is replaced; the pointer is needed to reach it.
  if (m_current) m_current->setSelected(false);
  tab->setSelected(true);
  m_current = tab;
  // Read now because the page change and the handlers may remove the tab. The page is shown before
  // the event goes out, so a handler already finds the new page in place.
  int id = tab->id();
  if (auto* view = static_cast<CZorStackedView*>(m_view.get())) view->showLayer(id);
  // The handlers get the id alone, never the bar.
  auto* e = getControlEvent(TabBarSelectChange);
  if (!e) return;
  // A copy, because the handler may change or remove its own registration while it runs.
  ControlEvent record = *e;
  if (record.script)
    callScript(record.scriptHandler, ScriptVariant::create<int>(id));
  else
    callNative(record, id);
}
