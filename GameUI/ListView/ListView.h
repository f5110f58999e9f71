// The kit's scrolling list and grid on the engine's scroll view: equal cells in lines along
// one scroll direction, recycled through a pool, one current cell, an optional nine-slice
// background and proportional scroll bar, and a pull status of how far the content is pulled
// past its end. It reports to the scripts through the node's script-event table and to one
// native delegate. Taps come from the scroll view: a touch that ends without moving.
#pragma once
#include "GameUI/ChildLink.h"
#include "GameUI/ListView/ListViewCell.h"
#include "engine/Layer.h"
#include "engine/ScrollView.h"
#include "engine/WeakRef.h"

namespace eng {
class Array;
}

enum ListViewType { ListViewTypeHorizontal = 0, ListViewTypeDirectionVertical = 1 };

enum scrollStatus {
  scrollStatus_NULL = 0,
  scrollStatus_Text1 = 1,
  scrollStatus_Text2 = 2,
  scrollStatus_Update = 3,
  scrollStatus_END = 4,
};

enum ListViewEvent {
  ListViewEvent_Chicked = 0,
  ListViewEvent_Selected = 1,
  ListViewEvent_Scrolled = 2,
  ListViewEvent_ScrolledUpdate = 3,
};

class CListViewDelegate {
public:
  virtual ~CListViewDelegate() {}
  virtual void OnListViewChicked(eng::Node* node) = 0;
  virtual void OnListViewSelected(eng::Node* node) = 0;
};

class CListViewContainer : public eng::Layer {
public:
  static CListViewContainer* create();
};

class CListView : public eng::ScrollView, public eng::ScrollViewDelegate {
public:
  static CListView* create(const eng::Size& viewSize, const eng::Size& cellSize, int type);
  static CListView* create(const eng::Size& viewSize, const eng::Size& cellSize, int type, int cellsPerLine);
  static CListView* create(const eng::Size& viewSize, const eng::Size& cellSize, int type, int cellsPerLine,
                           const char* background, const char* scrollBar, int scrollBarWidth);
  static CListView* create(const eng::Size& viewSize, const eng::Size& cellSize, int type, int cellsPerLine,
                           const char* background, const char* scrollBar, int scrollBarWidth,
                           CListViewContainer* container);
  CListView();
  ~CListView() override;
  bool Init(const eng::Size& viewSize, const eng::Size& cellSize, int type, int cellsPerLine,
            const char* background, const char* scrollBar, int scrollBarWidth, CListViewContainer* container);

  int addItem(eng::Node* node);  // the new cell's index; -1 for a null node or no cell
  eng::Node* getItem(int index) const;
  CListViewCell* getCell(int index) const;
  void removeItem(int index);
  void removeAllItem();
  void setCurrentWithIndex(int index) { setCurrentCell(getCell(index)); }
  void setCurrentWithNode(eng::Node* node);
  void setCurrentCell(CListViewCell* cell);
  CListViewCell* getCurrentCell() const { return m_current; }
  void selectTopitem() { setCurrentWithIndex(0); }
  unsigned count() const;
  int getShowCount();
  void FoucuIndex(int index);
  void FocusPosition(const eng::Point& point);
  void setListViewDelegate(CListViewDelegate* delegate);
  void AddCell(CListViewCell* cell);
  int getPullStatus() const { return m_status; }
  eng::Node* getScrollBar() const { return m_scrollBar; }
  eng::Node* getBackground() const { return m_background; }
  // The layout position of index i, whether or not a cell is there.
  eng::Point cellPosition(int index) const;

  void setViewSize(const eng::Size& size) override;
  void setContentSize(const eng::Size& size) override;

  void scrollViewDidScroll(eng::ScrollView* view) override;
  void scrollViewDidZoom(eng::ScrollView* view) override;
  void scrollViewChicked(eng::ScrollView* view, const eng::Point& point) override;
  virtual void OnChicked(CListViewCell* cell);
  virtual void OnSelected(CListViewCell* cell);
  virtual void OnScrolled();

  bool touchBegan(eng::Touch* touch) override;
  void touchEnded(eng::Touch* touch) override;

private:
  void updateList();
  void updateScrollBar();
  CListViewCell* allocation();
  void freeCell(CListViewCell* cell);
  int linesFor(unsigned cells) const;
  template <class... A>
  void fireListEvent(int event, A... args);
  void tellDelegate(void (CListViewDelegate::*call)(eng::Node*), CListViewCell* cell);

  zorui::ChildLink<eng::Node> m_background{this};  // children of the list view itself
  zorui::ChildLink<eng::Node> m_scrollBar{this};
  int32_t m_scrollBarWidth = 0;
  int32_t m_minBarLength = 0;
  eng::Size m_cellSize;
  int32_t m_cellsPerLine = 1;
  int m_type = ListViewTypeDirectionVertical;
  eng::Array* m_cells;
  eng::Array* m_pool;
  CListViewCell* m_current = nullptr;  // one of the cells
  int32_t m_showCount = -1;
  CListViewDelegate* m_delegate = nullptr;
  eng::WeakRef<eng::Object> m_delegateObject;  // the delegate as an engine object, when it is one
  bool m_delegateIsObject = false;
  int m_status = scrollStatus_END;
};
