// Pages (nodes) under integer ids, one shown at a time: a hidden page is paused, invisible and
// moved out of the way by its own size; the shown one sits at the view's centre. Every page
// mode changes the page on showLayer (the sliding modes have no motion of their own yet).
#pragma once
#include <map>
#include "GameUI/ZorControl.h"

enum MovePageType { MovePageType_None = 0, MovePageType_H = 1, MovePageType_V = 2 };

class CZorStackedView : public CZorControl {
public:
  static constexpr int kPageActionTag = 987;  // a page's running move, stopped on a change

  static CZorStackedView* create(int mode, const char* background, const eng::Size& size);
  static CZorStackedView* create(const char* background, const eng::Size& size) {
    return create(MovePageType_H, background, size);
  }
  ~CZorStackedView() override;
  bool init(int mode, const char* background, const eng::Size& size);

  void addLayer(int id, eng::Node* page);
  void showLayer(int id);
  eng::Node* getLayer(int id) const;
  eng::Node* getCurrentLayer() const { return m_current; }
  int getMode() const { return m_mode; }

  virtual void onChangePage(int id, eng::Node* page);

private:
  void hidePage(eng::Node* page);
  void showPage(eng::Node* page);
  void setCurrent(eng::Node* page);

  eng::Node* m_background = nullptr;  // kept, never drawn: it only sizes the view
  int m_mode = MovePageType_H;
  std::map<int, eng::Node*> m_pages;  // kept
  eng::Node* m_current = nullptr;     // kept
};
