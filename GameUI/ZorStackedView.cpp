/*
 * Keeps pages under integer ids and shows one of them at a time. addLayer adds a page hidden;
 * showLayer hides the current page, makes the new one current, shows it and then calls
 * onChangePage. The map and m_current each hold their own reference, so a page can leave the map
 * and still be current.
 */
#include "GameUI/ZorStackedView.h"
#include "engine/Factory.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "support/ScreenHelper.h"

CZorStackedView* CZorStackedView::create(int mode, const char* background, const eng::Size& size) {
  return eng::createWith<CZorStackedView>(mode, background, size);
}

CZorStackedView::~CZorStackedView() {
  for (auto& kv : m_pages) kv.second->release();
  if (m_current) m_current->release();
  if (m_background) m_background->release();
}

bool CZorStackedView::init(int mode, const char* background, const eng::Size& size) {
  if (!CZorControl::init()) return false;
  // With a size, the background is a nine-slice picture stretched to it; without one, the plain
  // sprite's own size becomes the view's size.
  bool sized = size.width != 0 || size.height != 0;
  eng::Node* bg = nullptr;
  if (background && *background) {
    if (sized) {
      eng::Scale9Sprite* nine = eng::Scale9Sprite::createWithSpriteFrameName(background);
      if (nine) nine->setPreferredSize(size);
      bg = nine;
    } else {
      bg = eng::Sprite::createWithSpriteFrameName(background);
    }
  }
  if (bg) {
    bg->retain();
    m_background = bg;
  }
  setContentSize(bg ? bg->getContentSize() : size);
  m_mode = mode;
  return true;
}

void CZorStackedView::addLayer(int id, eng::Node* page) {
  if (!page) return;
  // Retained before the old entry is released, as the same page may be added again under its id.
  page->retain();
  auto it = m_pages.find(id);
  if (it != m_pages.end()) it->second->release();  // it stays a child
  m_pages[id] = page;
  if (page->getParent() != this) addChild(page, id, id);
  // This hides the page even if it was already the current one; showLayer brings it back.
  hidePage(page);
}

eng::Node* CZorStackedView::getLayer(int id) const {
  auto it = m_pages.find(id);
  return it == m_pages.end() ? nullptr : it->second;
}

void CZorStackedView::hidePage(eng::Node* page) {
  page->pauseSchedulerAndActions();
  page->setVisible(false);
  const eng::Size& s = page->getContentSize();
  page->setPosition(-s.width, -s.height);
}

void CZorStackedView::showPage(eng::Node* page) {
  page->resumeSchedulerAndActions();
  page->setVisible(true);
  page->setPosition(ScreenHelper::GetPoint(this, ScreenHelper::OrientateCenter));
}

// The new page is retained first, so setting the same page again cannot destroy it.
void CZorStackedView::setCurrent(eng::Node* page) {
  if (page) page->retain();
  if (m_current) m_current->release();
  m_current = page;
}

// An unknown id hides the current page and leaves none current. Showing the current page again
// skips the hiding but still centres it, resumes it and calls onChangePage.
void CZorStackedView::showLayer(int id) {
  // onChangePage can be overridden, and what it does may drop the last outside reference to the
  // view.
  eng::Retained hold(this);
  eng::Node* page = getLayer(id);
  if (m_current && m_current != page) hidePage(m_current);
  setCurrent(page);
  if (page) {
    showPage(page);
    onChangePage(id, page);
  }
}

void CZorStackedView::onChangePage(int, eng::Node*) {
  if (m_current) m_current->stopActionByTag(kPageActionTag);
}
