/*
 * Lays out list views, taps and scrolls them, and checks what reaches the script handlers and the
 * C++ delegate. The helper builds a list on the stage and maps events 0 to 3 to handlers 10 to 13,
 * whose recorded calls are then picked out by number. A tap reports to the script and the delegate
 * before the selection follows, so a handler can change the list in between. A second fixture
 * renders real pixels to check the clipping.
 */
#include <gtest/gtest.h>
#include "GameUI/ListView/ListView.h"
#include "UiFixture.h"
#include "engine/Layer.h"
#include "fixtures/RenderFixture.h"

using namespace uitest;
using eng::Point;
using eng::Size;

namespace {

// Counted like any engine object, so that a test can destroy it with release while the list still
// refers to it. The log keeps clicks and selections in the order they came.
class Delegate : public eng::Object, public CListViewDelegate {
public:
  Lines log;
  void OnListViewChicked(eng::Node* node) override { log.push_back("chicked " + obj(node)); }
  void OnListViewSelected(eng::Node* node) override { log.push_back("selected " + obj(node)); }
};

class ListViewTest : public UiTest {
protected:
  std::vector<eng::Node*> items;
  // A list at (0, 0) with n items of the cell size; events 0-3 go to script handlers 10-13.
  CListView* list(Size view, Size cell, int type, int perLine, int n) {
    CListView* l = CListView::create(view, cell, type, perLine);
    for (int e = 0; e < 4; ++e) l->registerScriptEvent(e, 10 + e);
    // Emptied on each call, so items describes only the latest list when a test builds several.
    items.clear();
    for (int i = 0; i < n; ++i) {
      eng::Node* item = eng::Node::create();
      item->setContentSize(cell);
      items.push_back(item);
      EXPECT_EQ(l->addItem(item), i);
    }
    scene->addChild(l);
    // Calls made while the list was being filled are dropped, so a test sees only those it causes.
    script->calls.clear();
    return l;
  }
  // Calls of one script handler.
  Lines of(int handler) const {
    // The bracket is part of the prefix, so handler 1 would not match the calls of handler 10.
    Lines out;
    for (const auto& line : calls())
      if (line.rfind(std::to_string(handler) + "(", 0) == 0) out.push_back(line);
    return out;
  }
};

// Seven items at three per line make three lines. As rows of 50 x 40 cells they need 150 x 120,
// and item 3 starts the second row at y 120 - 2 * 40 = 40. As columns the size is the same, but
// item 2 ends the first column at y 0 and item 3 starts the next at x 50.
TEST_F(ListViewTest, GridGeometry) {
  struct Case {
    const char* name;
    int type;
    Size container;
    Point item0, item2, item3, item6;
  };
  const Case cases[] = {
      {"vertical rows", ListViewTypeDirectionVertical, {150, 120}, {0, 80}, {100, 80}, {0, 40}, {0, 0}},
      {"horizontal columns", ListViewTypeHorizontal, {150, 120}, {0, 80}, {0, 0}, {50, 80}, {100, 80}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CListView* l = list(Size(150, 200), Size(50, 40), k.type, 3, 7);
    EXPECT_EQ(l->getContainer()->getContentSize(), k.container);
    EXPECT_EQ(l->getCell(0)->getPosition(), k.item0);
    EXPECT_EQ(l->getCell(2)->getPosition(), k.item2);
    EXPECT_EQ(l->getCell(3)->getPosition(), k.item3);
    EXPECT_EQ(l->getCell(6)->getPosition(), k.item6);
    EXPECT_EQ(l->getCell(6)->getTag(), 6);
    EXPECT_EQ(l->getItem(6), items[6]);
    // Both ends are checked: one past the last index and a negative one give null.
    EXPECT_EQ(l->getCell(7), nullptr);
    EXPECT_EQ(l->getCell(-1), nullptr);
    l->removeFromParent();
  }
}

TEST_F(ListViewTest, TapsAndSelection) {
  CListView* l = list(Size(100, 200), Size(100, 40), ListViewTypeDirectionVertical, 1, 3);
  auto* d = new Delegate;
  l->setListViewDelegate(d);
  // The container is shorter than the view: it rests at the top, cell 0 at y 160..200.
  tap(50, 190);
  EXPECT_EQ(of(10), Lines{"10(I:0)"});
  // Event 1 carries the old index and then the new one; -1 stands for no current cell.
  EXPECT_EQ(of(11), Lines{"11(I:-1,I:0)"});
  EXPECT_EQ(of(13), Lines{"13(I:0)"});
  EXPECT_EQ(d->log, (Lines{"chicked " + obj(items[0]), "selected " + obj(items[0])}));

  // The current cell again: a tap, no selection.
  script->calls.clear();
  d->log.clear();
  tap(50, 190);
  EXPECT_EQ(of(10), Lines{"10(I:0)"});
  EXPECT_TRUE(of(11).empty());
  EXPECT_EQ(d->log, Lines{"chicked " + obj(items[0])});

  // No current cell: (old, -1) and the delegate gets no node.
  d->log.clear();
  l->setCurrentWithIndex(-1);
  EXPECT_EQ(of(11), Lines{"11(I:0,I:-1)"});
  EXPECT_EQ(d->log, Lines{"selected O:null"});
  d->release();
}

TEST_F(ListViewTest, RemovingShiftsIndicesAndReusedCellsComeBackPlain) {
  // Removing the current row leaves none current, and the rows behind it move up: item 1 becomes
  // index 0 and the cells' tags follow. A tap at the top must therefore report 0 again.
  CListView* l = list(Size(100, 200), Size(100, 40), ListViewTypeDirectionVertical, 1, 3);
  l->setCurrentWithIndex(0);
  CListViewCell* first = l->getCell(0);
  l->removeItem(0);
  EXPECT_EQ(l->getCurrentCell(), nullptr);
  EXPECT_EQ(l->getItem(0), items[1]);
  EXPECT_EQ(l->getCell(1)->getTag(), 1);
  script->calls.clear();
  tap(50, 190);
  EXPECT_EQ(of(10), Lines{"10(I:0)"});

  eng::Node* again = eng::Node::create();
  EXPECT_EQ(l->addItem(again), 2);
  // The cell was selected when it was removed, so this reuse would show a selection that was
  // carried over.
  EXPECT_EQ(l->getCell(2), first);  // from the pool
  EXPECT_FALSE(first->isSelected());
  // A null item is refused with -1 and adds no empty row.
  EXPECT_EQ(l->addItem(nullptr), -1);
  EXPECT_EQ(l->count(), 3u);
  l->removeAllItem();
  EXPECT_EQ(l->count(), 0u);
}

// A delegate whose tap handler changes the list it was called from.
class Remover : public Delegate {
public:
  CListView* list = nullptr;
  bool all = false;
  // The change happens inside the list's own tap handling, while it still has the tapped cell in
  // hand.
  void OnListViewChicked(eng::Node* node) override {
    Delegate::OnListViewChicked(node);
    if (all)
      list->removeAllItem();
    else
      list->removeItem(0);
  }
};

// The tap is reported with index 0 before the row goes. The selection that normally follows must
// then be dropped, even in the first case, where another row has moved to index 0.
TEST_F(ListViewTest, ATapWhoseHandlerRemovedTheRowSelectsNothing) {
  for (bool all : {false, true}) {
    SCOPED_TRACE(all ? "emptied" : "row removed");
    CListView* l = list(Size(100, 200), Size(100, 40), ListViewTypeDirectionVertical, 1, 3);
    auto* d = new Remover;
    d->list = l;
    d->all = all;
    l->setListViewDelegate(d);
    tap(50, 190);
    EXPECT_EQ(of(10), Lines{"10(I:0)"});
    EXPECT_TRUE(of(11).empty());
    EXPECT_EQ(d->log, Lines{"chicked " + obj(items[0])});
    EXPECT_EQ(l->getCurrentCell(), nullptr);
    // The freed cell comes back from the pool as a plain, unselected row.
    l->setListViewDelegate(nullptr);
    l->addItem(eng::Node::create());
    EXPECT_EQ(l->getCurrentCell(), nullptr);
    for (unsigned i = 0; i < l->count(); ++i) EXPECT_FALSE(l->getCell(int(i))->isSelected()) << i;
    l->removeFromParent();
    d->release();
  }
}

// The first visible index is the hidden height above the view divided by 40. Pulled by 31 it is
// 431 / 40, so 10; pulled by 48 it is 448 / 40, so 11. The status changes at exactly 32 and 48,
// and only a pull that reached the second reports an update on release.
TEST_F(ListViewTest, PullStatusThresholds) {
  // A view 400 high over content 800 high: the end rests at offset 0.
  struct Case {
    float pulled;
    int firstVisible, status, released;
  };
  const Case cases[] = {{31, 10, scrollStatus_NULL, scrollStatus_NULL},
                        {32, 10, scrollStatus_Text1, scrollStatus_Text1},
                        {48, 11, scrollStatus_Text2, scrollStatus_Update}};
  CListView* l = list(Size(100, 400), Size(100, 40), ListViewTypeDirectionVertical, 1, 20);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.pulled);
    // The touch has to begin before the offset is set, because scrolling without a claimed touch
    // reports no status.
    down(50, 100);
    script->calls.clear();
    l->setContentOffset(Point(0, k.pulled));
    ASSERT_FALSE(of(12).empty());
    EXPECT_EQ(of(12).back(), "12(I:" + std::to_string(k.firstVisible) + ",I:" + std::to_string(k.status) + ")");
    up(50, 100);
    EXPECT_EQ(of(13), Lines{"13(I:" + std::to_string(k.released) + ")"});
    EXPECT_EQ(l->getPullStatus(), scrollStatus_END);
  }
}

TEST_F(ListViewTest, OnlyAClaimedTouchArmsThePullStatus) {
  CListView* l = list(Size(100, 200), Size(100, 40), ListViewTypeDirectionVertical, 1, 10);
  tap(300, 100);  // outside the list: refused
  script->calls.clear();
  // This scrolls from code after a refused touch, so neither a report nor a status may follow.
  l->FocusPosition(Point(50, 200));
  EXPECT_TRUE(of(12).empty());
  EXPECT_EQ(l->getPullStatus(), scrollStatus_END);

  // A cancelled touch leaves the status armed and reports no release.
  down(50, 100);
  cancel(50, 100);
  EXPECT_TRUE(of(13).empty());
  EXPECT_EQ(l->getPullStatus(), scrollStatus_NULL);
}

TEST_F(ListViewTest, ShowCountFollowsTheLayout) {
  // Asking the empty list first makes it work out a count of 0, which must not be kept once rows
  // arrive.
  CListView* l = list(Size(100, 200), Size(100, 40), ListViewTypeDirectionVertical, 1, 0);
  EXPECT_EQ(l->getShowCount(), 0);
  l->addItem(eng::Node::create());
  l->addItem(eng::Node::create());
  EXPECT_EQ(l->getShowCount(), 2);  // cleared by the layout, not kept from the empty list

  // Cells without a size never fill the view and zero per line gives no line length, so the count
  // has to stop at the three items.
  CListView* flat = list(Size(100, 200), Size(0, 0), ListViewTypeDirectionVertical, 0, 3);
  EXPECT_EQ(flat->getShowCount(), 3);  // bounded, no endless count
}

TEST_F(ListViewTest, FocusIndexCentresTheCell) {
  CListView* l = list(Size(100, 200), Size(100, 40), ListViewTypeDirectionVertical, 1, 20);
  l->FoucuIndex(10);
  // Cell 10 spans 360..400 of the 800-high container; its centre 380 goes to the view's 100.
  EXPECT_EQ(l->getContentOffset(), Point(0, -280));
  // An index past the end leaves the offset where it was and does not jump to the last row.
  l->FoucuIndex(99);
  EXPECT_EQ(l->getContentOffset(), Point(0, -280));
}

TEST_F(ListViewTest, DestroyedDelegateIsNotCalled) {
  CListView* l = list(Size(100, 200), Size(100, 40), ListViewTypeDirectionVertical, 1, 3);
  auto* d = new Delegate;
  l->setListViewDelegate(d);
  // This drops the test's only reference. The list neither keeps the delegate alive nor calls it
  // afterwards, while the script still gets its event.
  d->release();
  tap(50, 190);
  EXPECT_EQ(of(10), Lines{"10(I:0)"});
}

}  // namespace

namespace {
// Cells outside the view are cut off on screen.
class ListViewDrawTest : public enginetest::RenderTest {
protected:
  ListViewDrawTest() : RenderTest(120, 120) {}
};

TEST_F(ListViewDrawTest, CellsAreClippedToTheView) {
  zortest::RecordingScriptEngine::install();
  // Two of the three 40-high rows fit into the 80-high view. The third spans y -10 to 30 on
  // screen, just below it.
  CListView* l = CListView::create(Size(100, 80), Size(100, 40), ListViewTypeDirectionVertical, 1);
  const eng::Color4B colours[] = {eng::Color4B(255, 0, 0, 255), eng::Color4B(0, 255, 0, 255),
                                  eng::Color4B(255, 255, 0, 255)};
  for (const eng::Color4B& c : colours) l->addItem(eng::LayerColor::create(c, 100, 40));
  l->setPosition(10, 30);  // the view covers (10, 30)-(110, 110)
  scene->addChild(l);
  enginetest::Frame f = render();
  // Rows one and two are sampled inside the view. The last two points lie where the yellow row
  // would be without clipping, and blue, which no row uses, shows that only the background is
  // there.
  EXPECT_PIXEL(f, 50, 95, 255, 0, 0);
  EXPECT_PIXEL(f, 50, 50, 0, 255, 0);
  EXPECT_PIXEL(f, 50, 20, 0, 0, 255);  // the third cell lies below the view
  EXPECT_PIXEL(f, 50, 5, 0, 0, 255);
}
}  // namespace
