/*
 * Lays equal cells out in a container that the scroll view moves, and turns the scroll view's
 * callbacks into script events and delegate calls. Adding or removing items takes cells from the
 * pool or returns them to it, then runs updateList, which resizes the container, renumbers the
 * cells' tags and scrolls back to the first line. Scrolling comes back through
 * scrollViewDidScroll, which refreshes the bar and works out the pull status; touchBegan opens
 * that status and touchEnded closes it. A tap is reported first and only then makes its cell
 * current.
 */
#include "GameUI/ListView/ListView.h"
#include <algorithm>
#include <cmath>
#include "engine/Array.h"
#include "engine/Factory.h"
#include "engine/Scale9Sprite.h"
#include "engine/ScriptEngineInterface.h"
#include "support/ScriptVariant.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Touch.h"
#include "support/Assert.h"

namespace {
constexpr int kBackgroundTag = 255;
constexpr int kBarOrder = 255;

// Edges that touch count as overlapping.
bool overlaps(const eng::Rect& a, const eng::Rect& b) {
  return a.getMinX() <= b.getMaxX() && b.getMinX() <= a.getMaxX() && a.getMinY() <= b.getMaxY() &&
         b.getMinY() <= a.getMaxY();
}
}  // namespace

CListViewContainer* CListViewContainer::create() {
  auto* c = new CListViewContainer;
  return eng::autoreleased(c);
}

CListView* CListView::create(const eng::Size& viewSize, const eng::Size& cellSize, int type) {
  return create(viewSize, cellSize, type, 1);
}

CListView* CListView::create(const eng::Size& viewSize, const eng::Size& cellSize, int type, int cellsPerLine) {
  return create(viewSize, cellSize, type, cellsPerLine, nullptr, nullptr, 0);
}

CListView* CListView::create(const eng::Size& viewSize, const eng::Size& cellSize, int type, int cellsPerLine,
                             const char* background, const char* scrollBar, int scrollBarWidth) {
  return create(viewSize, cellSize, type, cellsPerLine, background, scrollBar, scrollBarWidth, nullptr);
}

CListView* CListView::create(const eng::Size& viewSize, const eng::Size& cellSize, int type, int cellsPerLine,
                             const char* background, const char* scrollBar, int scrollBarWidth,
                             CListViewContainer* container) {
  auto* list = new CListView;
  // The new list starts with one reference: on failure the release gives it up, on success the
  // autorelease pool takes it over.
  if (!list->Init(viewSize, cellSize, type, cellsPerLine, background, scrollBar, scrollBarWidth, container)) {
    list->release();
    return nullptr;
  }
  return eng::autoreleased(list);
}

// Both arrays arrive pending release, so they are retained here for the life of the list and
// released in the destructor.
CListView::CListView() : m_cells(eng::Array::create()), m_pool(eng::Array::create()) {
  m_cells->retain();
  m_pool->retain();
  m_touchPriority = -3;
  m_swallows = true;
}

CListView::~CListView() {
  m_cells->release();
  m_pool->release();
}

bool CListView::Init(const eng::Size& viewSize, const eng::Size& cellSize, int type, int cellsPerLine,
                     const char* background, const char* scrollBar, int scrollBarWidth,
                     CListViewContainer* container) {
  // Background and bar are optional, and without them the links stay null. Both are added with
  // eng::Node::addChild so that they hang directly under the list: a ChildLink reads null for a
  // child with any other parent.
  if (background && *background) {
    if (eng::Scale9Sprite* bg = eng::Scale9Sprite::createWithSpriteFrameName(background)) {
      bg->setContentSize(viewSize);
      bg->setAnchorPoint(eng::Point(0, 0));
      bg->ignoreAnchorPointForPosition(true);
      eng::Node::addChild(bg, 0, kBackgroundTag);
      m_background = bg;
    }
  }
  if (scrollBar && eng::SpriteFrameCache::shared()->spriteFrameByName(scrollBar)) {
    eng::SpriteFrame* frame = eng::SpriteFrameCache::shared()->spriteFrameByName(scrollBar);
    // The frame's height is the shortest length updateScrollBar leaves a bar that it cuts at an
    // end; in a horizontal list it is the least width.
    m_minBarLength = static_cast<int32_t>(frame->getRect().size.height);
    if (eng::Scale9Sprite* bar = eng::Scale9Sprite::createWithSpriteFrame(frame)) {
      bar->setAnchorPoint(eng::Point(0, 0));
      bar->ignoreAnchorPointForPosition(true);
      eng::Node::addChild(bar, kBarOrder, kBackgroundTag);
      m_scrollBar = bar;
    }
  }
  m_scrollBarWidth = scrollBarWidth;
  m_cellSize = cellSize;
  // No cells per line would leave every index without a line.
  m_cellsPerLine = std::max(1, cellsPerLine);
  m_type = type;
  eng::Node* box = container ? static_cast<eng::Node*>(container) : CListViewContainer::create();
  // With the anchor at the lower left corner and not ignored, the container's position is the
  // scroll offset itself. updateScrollBar, OnScrolled and the layout all count on that.
  box->ignoreAnchorPointForPosition(false);
  box->setAnchorPoint(eng::Point(0, 0));
  box->setPosition(0, 0);
  if (!initWithViewSize(viewSize, box)) {
    setClippingToBounds(false);
    return false;
  }
  setDirection(type == ListViewTypeHorizontal ? eng::ScrollViewDirection::Horizontal
                                              : eng::ScrollViewDirection::Vertical);
  // The list is its own scroll delegate; scrolls and taps reach it through the scrollView methods
  // below.
  setDelegate(this);
  m_touchPriority = -3;
  setTouchSwallows(true);
  return true;
}

// ---- cells

int CListView::linesFor(unsigned cells) const {
  // Rounds up, so a part-filled line counts as a whole one: 7 cells at 3 per line give (7 + 2) / 3
  // = 3 lines.
  return static_cast<int>((cells + m_cellsPerLine - 1) / static_cast<unsigned>(m_cellsPerLine));
}

unsigned CListView::count() const { return m_cells ? m_cells->count() : 0; }

CListViewCell* CListView::getCell(int index) const {
  // The sign is tested before the cast, which would turn -1 into a huge index.
  if (index < 0 || static_cast<unsigned>(index) >= count()) return nullptr;
  return static_cast<CListViewCell*>(m_cells->objectAtIndex(index));
}

eng::Node* CListView::getItem(int index) const {
  CListViewCell* cell = getCell(index);
  return cell ? cell->getNode() : nullptr;
}

CListViewCell* CListView::allocation() {
  CListViewCell* cell = nullptr;
  if (m_pool->count() > 0) {
    cell = static_cast<CListViewCell*>(m_pool->objectAtIndex(0));
    // Held across the removal, as the pool's reference may be the last one; the autorelease below
    // balances this retain.
    cell->retain();
    m_pool->removeObjectAtIndex(0);
    eng::autoreleased(cell);
  } else {
    cell = CListViewCell::create();
  }
  if (!cell) return nullptr;
  cell->setContentSize(m_cellSize);
  AddCell(cell);
  m_cells->addObject(cell);
  return cell;
}

void CListView::AddCell(CListViewCell* cell) {
  if (cell && m_container && !cell->getParent()) m_container->addChild(cell);
}

void CListView::freeCell(CListViewCell* cell) {
  // The cell changes arrays and loses its parent here, so one reference is kept until all of that
  // is done.
  eng::Retained hold(cell);
  m_pool->addObject(cell);
  m_cells->removeObject(cell);
  if (cell->getParent() == m_container) m_container->removeChild(cell, true);
  cell->reset();
  cell->setSelected(false);  // a reused cell must not come back looking current
}

int CListView::addItem(eng::Node* node) {
  if (!node) return -1;
  CListViewCell* cell = allocation();
  PEL_ASSERT_AT(cell != nullptr, "addItem", 139);
  if (!cell) return -1;
  cell->setNode(node);
  updateList();
  // The tag is the index only because updateList has just renumbered the cells.
  return cell->getTag();
}

void CListView::removeItem(int index) {
  CListViewCell* cell = getCell(index);
  if (!cell) return;
  // m_current must not point at a pooled cell. It is cleared directly, so no Selected event is
  // sent for a removed row.
  if (cell == m_current) m_current = nullptr;
  freeCell(cell);
  updateList();
}

void CListView::removeAllItem() {
  // Index 0 is taken each time because the remaining cells move down. The layout is done once,
  // after the last removal.
  for (unsigned n = count(); n > 0; --n) {
    CListViewCell* cell = getCell(0);
    if (cell == m_current) m_current = nullptr;
    freeCell(cell);
  }
  updateList();
}

// A node that no cell holds leaves the current cell as it is, whereas setCurrentWithIndex with an
// index out of range clears it.
void CListView::setCurrentWithNode(eng::Node* node) {
  for (unsigned i = 0; i < count(); ++i)
    if (getCell(static_cast<int>(i))->getNode() == node) setCurrentCell(getCell(static_cast<int>(i)));
}

// Null is allowed and means no current cell. Highlights and m_current change before anyone is
// told, so a handler that asks for the current cell sees the new one. Going from row 2 to row 5
// sends the tags 2 and 5, with -1 standing for no cell.
void CListView::setCurrentCell(CListViewCell* cell) {
  if (cell == m_current) return;
  if (cell && !m_cells->containsObject(cell)) return;  // a freed cell is in the pool, not the list
  eng::Retained hold(this);
  CListViewCell* old = m_current;
  if (old) old->setSelected(false);
  m_current = cell;
  if (cell) cell->setSelected(true);
  fireListEvent(ListViewEvent_Selected, old ? old->getTag() : -1, cell ? cell->getTag() : -1);
  tellDelegate(&CListViewDelegate::OnListViewSelected, cell);
}

void CListView::tellDelegate(void (CListViewDelegate::*call)(eng::Node*), CListViewCell* cell) {
  // A delegate that is an engine object is a weak link: gone means not called, held while called.
  eng::Object* object = m_delegateObject.get();
  if (!m_delegate || (m_delegateIsObject && !object)) return;
  if (object) object->retain();
  (m_delegate->*call)(cell ? cell->getNode() : nullptr);
  if (object) object->release();
}

// A delegate that is not an engine object cannot be watched by the weak reference, so it must
// outlive the list or be replaced with null before it goes.
void CListView::setListViewDelegate(CListViewDelegate* delegate) {
  m_delegate = delegate;
  eng::Object* object = dynamic_cast<eng::Object*>(delegate);
  m_delegateObject = object;
  m_delegateIsObject = object != nullptr;
}

// ---- layout

eng::Point CListView::cellPosition(int index) const {
  // y grows upwards, so lines are measured down from the container's top. With 100 x 50 cells, 2
  // per line and 5 cells, a vertical container is 150 high and index 3 (c = 1, r = 1) lands at
  // (100, 50). In a horizontal list c runs down and r to the right.
  int c = index % m_cellsPerLine, r = index / m_cellsPerLine;
  float H = m_container ? m_container->getContentSize().height : 0;
  float w = m_cellSize.width, h = m_cellSize.height;
  if (m_type == ListViewTypeHorizontal) return eng::Point(r * w, H - c * h - h);
  return eng::Point(c * w, H - r * h - h);
}

void CListView::updateList() {
  if (!m_container) return;
  unsigned n = count();
  int lines = linesFor(n);
  eng::Size size;
  if (n > 0) {
    if (m_type == ListViewTypeHorizontal)
      size = eng::Size(m_cellSize.width * lines, m_cellSize.height * m_cellsPerLine);
    else
      size = eng::Size(m_cellSize.width * m_cellsPerLine, m_cellSize.height * lines);
  }
  // The size has to be set before the cells are placed, because cellPosition measures from the
  // container's height.
  m_container->setContentSize(size);
  m_showCount = -1;
  for (unsigned i = 0; i < n; ++i) {
    CListViewCell* cell = getCell(static_cast<int>(i));
    cell->setPosition(cellPosition(static_cast<int>(i)));
    cell->setTag(static_cast<int>(i));
  }
  updateInset();
  // A horizontal list starts at offset 0. A vertical one has its first line at the container's
  // top, which meets the view's top at view height minus content height: 200 - 500 = -300.
  if (m_type == ListViewTypeHorizontal)
    setContentOffset(eng::Point(0, 0), false);
  else
    setContentOffset(eng::Point(0, minContainerOffset().y), false);
  updateScrollBar();
}

void CListView::setViewSize(const eng::Size& size) {
  // The base call goes first, so that updateList computes the offset and the bar from the new view
  // size.
  eng::ScrollView::setViewSize(size);
  if (eng::Node* background = m_background) background->setContentSize(size);
  updateList();
}

void CListView::setContentSize(const eng::Size& size) {
  eng::ScrollView::setContentSize(size);
  m_showCount = -1;
}

int CListView::getShowCount() {
  // -1 means not counted yet; updateList and setContentSize put it back when the layout may have
  // changed.
  if (m_showCount != -1) return m_showCount;
  const eng::Size& V = m_viewSize;
  // Cells without extent never leave the view: count at most the cells there are.
  bool bounded = m_cellSize.width > 0 && m_cellSize.height > 0;
  int limit = bounded ? INT32_MAX : static_cast<int>(count());
  int n = 0;
  for (int i = 0; i < limit; ++i) {
    eng::Point p = cellPosition(i);
    if (p.x < 0 || p.y < 0 || p.x > V.width || p.y > V.height) break;
    ++n;
  }
  m_showCount = n;
  return n;
}

void CListView::updateScrollBar() {
  eng::Node* bar = m_scrollBar;
  if (!bar || !m_container) return;
  const eng::Size& V = m_viewSize;
  eng::Size C = m_container->getContentSize();
  eng::Point p = m_container->getPosition();
  float w = static_cast<float>(m_scrollBarWidth), m = static_cast<float>(m_minBarLength);
  if (m_type != ListViewTypeHorizontal) {
    // Content that fits needs no bar, and returning here also keeps a zero height out of the
    // divisions below.
    if (C.height <= V.height) {
      bar->setVisible(false);
      return;
    }
    bar->setVisible(true);
    // The bar takes the visible share of the view. With a view of 200 and content of 500, h is 80;
    // at offset -300 (the top) t is 0 and y is 120, at offset 0 (the bottom) t is 300 and y is 0.
    float h = V.height / C.height * V.height;
    float x = V.width - w;
    float t = C.height + p.y - V.height;
    float y = V.height - t / C.height * V.height - h;
    // Pulled past an end, the bar is cut by the part that would stick out, down to the minimum
    // length. At offset 50 in the example above y is -20, so h becomes 60 and y 0.
    if (y < 0) {
      h = h + y;
      y = 0;
      if (h < m) h = m;
    } else if (y + h > V.height) {
      h = V.height - y;
      if (h < m) {
        h = m;
        y = V.height - m;
      }
    }
    bar->setPosition(x, y);
    bar->setContentSize(eng::Size(w, h));
  } else {
    if (C.width <= V.width) {
      bar->setVisible(false);
      return;
    }
    // Along the bottom edge, the same proportions as a vertical bar.
    bar->setVisible(true);
    // This bar keeps its length when pulled past an end; only its position is clamped.
    float l = std::max(V.width / C.width * V.width, m);
    float x = std::min(std::max(-p.x / C.width * V.width, 0.0f), V.width - l);
    bar->setPosition(x, 0);
    bar->setContentSize(eng::Size(l, w));
  }
}

// ---- focus

void CListView::FocusPosition(const eng::Point& point) {
  if (!m_container) return;
  // The point is in the container's unscaled space, while offsets are in the view's, hence the
  // scaling. The offset that centres it is then limited to the scroll range: with a view of 200, y
  // = 480 asks for -380 and stops at a lower limit of -300.
  eng::Point q(point.x * m_container->getScaleX(), point.y * m_container->getScaleY());
  eng::Point off(m_viewSize.width / 2 - q.x, m_viewSize.height / 2 - q.y);
  eng::Point lo = minContainerOffset(), hi = maxContainerOffset();
  off.x = off.x >= 0 ? std::min(off.x, hi.x) : std::max(off.x, lo.x);
  off.y = off.y >= 0 ? std::min(off.y, hi.y) : std::max(off.y, lo.y);
  setContentOffset(off, false);
}

void CListView::FoucuIndex(int index) {
  CListViewCell* cell = getCell(index);
  if (!cell) return;
  // The cell's own centre.
  eng::Point p = cell->getPosition();
  FocusPosition(eng::Point(p.x + m_cellSize.width / 2, p.y + m_cellSize.height / 2));
}

// ---- events

template <class... A>
void CListView::fireListEvent(int event, A... args) {
  // Without a registered handler or a script engine the event is dropped.
  int handler = getScriptEvent(event);
  if (!handler) return;
  if (eng::ScriptEngineInterface* engine = eng::ScriptEngineManager::shared()->getScriptEngine())
    engine->executeFunction(handler, args...);
}

void CListView::scrollViewDidScroll(eng::ScrollView*) {
  updateScrollBar();
  OnScrolled();
}

void CListView::scrollViewDidZoom(eng::ScrollView*) {}

void CListView::scrollViewChicked(eng::ScrollView*, const eng::Point& point) {
  for (unsigned i = 0; i < count(); ++i) {
    CListViewCell* cell = getCell(static_cast<int>(i));
    // The point is compared with cell positions, so it has to be in the container's space. The
    // first cell in index order that contains it takes the tap; a tap on empty space reports
    // nothing.
    eng::Rect box(cell->getPosition(), cell->getContentSize());
    if (!box.containsPoint(point)) continue;
    eng::Retained hold(cell);
    OnChicked(cell);
    // The tap's handler may have removed the row (or emptied the list).
    if (m_cells->containsObject(cell)) OnSelected(cell);
    return;
  }
}

void CListView::OnChicked(CListViewCell* cell) {
  eng::Retained hold(this);
  fireListEvent(ListViewEvent_Chicked, cell ? cell->getTag() : -1);
  tellDelegate(&CListViewDelegate::OnListViewChicked, cell);
}

void CListView::OnSelected(CListViewCell* cell) { setCurrentCell(cell); }

void CListView::OnScrolled() {
  if (!m_container) return;
  eng::Point p = m_container->getPosition();
  const eng::Size& V = m_viewSize;
  eng::Size C = m_container->getContentSize();
  int over, extent;
  eng::Rect view;
  if (m_type == ListViewTypeHorizontal) {
    over = static_cast<int>(V.width - p.x - std::max(C.width, V.width));
    extent = static_cast<int>(V.width);
    view = eng::Rect(-p.x, 0, V.width, V.height);
  } else {
    // How far the content's bottom edge is above its resting place. With content of 500 in a view
    // of 200 it is p.y itself; with content of 120 the list rests at p.y = 80, and 80 - 200 + 120
    // = 0.
    over = static_cast<int>(p.y - V.height + std::min(V.height, C.height));
    extent = static_cast<int>(V.height);
    view = eng::Rect(0, -p.y, V.width, V.height);
  }
  CListViewCell* first = nullptr;
  for (unsigned i = 0; i < count() && !first; ++i) {
    CListViewCell* cell = getCell(static_cast<int>(i));
    if (overlaps(eng::Rect(cell->getPosition(), cell->getContentSize()), view)) first = cell;
  }
  // The status is END outside a held touch, so scrolling by layout or after the release sends no
  // Scrolled event.
  if (!first || m_status == scrollStatus_END) return;
  // For a view of 200, a pull of 10 gives NULL, 20 gives Text1 (from 8 percent) and 30 gives Text2
  // (from 12 percent). The larger limit is tested first.
  if (over < 1)
    m_status = scrollStatus_NULL;
  else if (over >= 0.12 * extent)
    m_status = scrollStatus_Text2;
  else if (over >= 0.08 * extent)
    m_status = scrollStatus_Text1;
  else
    m_status = scrollStatus_NULL;
  fireListEvent(ListViewEvent_Scrolled, first->getTag(), m_status);
}

bool CListView::touchBegan(eng::Touch* touch) {
  if (!eng::ScrollView::touchBegan(touch)) return false;
  m_status = scrollStatus_NULL;  // only for touches the list holds
  return true;
}

void CListView::touchEnded(eng::Touch* touch) {
  // A tap's handler runs inside the base call and may drop the last outside reference, yet members
  // are still used afterwards.
  eng::Retained hold(this);
  // Looked up before the base call, which may forget the touch.
  bool held = std::find(m_touches.begin(), m_touches.end(), touch) != m_touches.end();
  eng::ScrollView::touchEnded(touch);  // a tap comes back through scrollViewChicked
  // Letting go at Text2 turns into Update, the value that tells the script the pull went far
  // enough. Setting END afterwards means a second finger lifted later reports nothing.
  if (held && m_status <= scrollStatus_Update) {
    if (m_status == scrollStatus_Text2) m_status = scrollStatus_Update;
    fireListEvent(ListViewEvent_ScrolledUpdate, m_status);
    m_status = scrollStatus_END;
  }
}
