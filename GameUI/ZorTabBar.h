// A strip of tab buttons on a list view. Choosing a tab reports its id to the handlers of
// event 0 and shows the linked stacked view's page of that id. A disabled tab shows its
// disabled picture and is not chosen by a touch (the list goes back to the current tab);
// scripts may still choose it with setCurrentTab.
#pragma once
#include <string>
#include "GameUI/ChildLink.h"
#include "GameUI/ListView/ListView.h"
#include "GameUI/ZorControl.h"
#include "engine/WeakRef.h"

class CZorButton;
class CZorStackedView;
class LabelPelBFont;

enum { TabBarSelectChange = 0 };
// The strip's direction (no script constants: scripts and screen files pass the number), where
// any value other than 0 means vertical.
enum TabBarType { TabBarType_Horizontal = 0, TabBarType_Vertical = 1 };

class CZorTabBar : public CZorControl, public CListViewDelegate {
public:
  static constexpr const char* kCaptionFont = "Font/An_huang_zhengchang.pelf";

  class CZorTabButton : public CZorControl {
  public:
    static CZorTabButton* create(const eng::Size& size, const char* normal, const char* selected,
                                 const char* disabled, const char* font);
    bool init(const eng::Size& size, const char* normal, const char* selected, const char* disabled,
              const char* font) {
      return Init(size, normal, selected, disabled, font);
    }
    bool Init(const eng::Size& size, const char* normal, const char* selected, const char* disabled,
              const char* font);
    void setID(int id) { m_id = id; }
    int id() const { return m_id; }
    void setText(const char* text);
    void setEnabled(bool enabled) override;
    bool enabled() const { return m_tabEnabled; }
    void setSelected(bool selected) override;
    bool isSelected() const override { return m_tabSelected; }
    void UpdateLayout() override;
    LabelPelBFont* getCaption() const { return m_caption; }
    // The picture shown now.
    eng::Node* shownImage() const;

  private:
    zorui::ChildLink<eng::Node> m_normal{this};
    zorui::ChildLink<eng::Node> m_selected{this};
    zorui::ChildLink<eng::Node> m_disabled{this};
    zorui::ChildLink<LabelPelBFont> m_caption{this};
    bool m_tabEnabled = true;
    bool m_tabSelected = false;
    int32_t m_id = 0;
  };

  static CZorTabBar* create(const eng::Size& barSize, const eng::Size& tabSize, int type, const char* background,
                            const char* normal, const char* selected, const char* disabled, const char* font,
                            const char* left, const char* right);
  static CZorTabBar* create(const eng::Size& barSize, const eng::Size& tabSize, int type, const char* background,
                            const char* normal, const char* selected, const char* disabled, const char* font);
  static CZorTabBar* create(const eng::Size& barSize, int type, const char* background, const char* normal,
                            const char* selected, const char* disabled, const char* font);
  static CZorTabBar* create(const eng::Size& barSize, int type, const char* background, const char* normal,
                            const char* selected, const char* font);
  static CZorTabBar* create(const eng::Size& barSize, const char* background, const char* normal,
                            const char* selected, const char* font);
  CZorTabBar();
  ~CZorTabBar() override;
  bool Init(const eng::Size& barSize, const eng::Size& tabSize, int type, const char* background,
            const char* normal, const char* selected, const char* disabled, const char* font, const char* left,
            const char* right);

  void addItem(int id, const char* caption, bool enabled);
  void removeItem(int id);
  void removeAllItem();
  void setItemEnabled(int id, bool enabled);
  bool itemEnabled(int id) const;
  void setCurrentTab(int id);
  int getCurrentTab() const;
  void setAssociateStackedView(CZorStackedView* view);
  CZorTabButton* getTabItemNode(int id) const;
  // The tab list clips, not the bar.
  void setClippingToBounds(bool clip);

  CListView* getTabList() const { return m_list; }
  CZorButton* getLeftButton() const { return m_left; }
  CZorButton* getRightButton() const { return m_right; }
  unsigned tabCount() const;

  void OnListViewChicked(eng::Node* node) override;
  void OnListViewSelected(eng::Node* node) override;
  void UpdateLayout() override { CZorControl::UpdateLayout(); }

private:
  int indexOf(int id) const;
  CZorTabButton* tabAt(int index) const;
  void removeAt(int index);

  TabBarType m_type = TabBarType_Horizontal;
  eng::Size m_barSize, m_tabSize;
  zorui::ChildLink<CListView> m_list{this};
  zorui::ChildLink<CZorButton> m_left{this};
  zorui::ChildLink<CZorButton> m_right{this};
  std::string m_normal, m_selected, m_disabled, m_font;
  eng::Array* m_tabs;               // kept, in the list's order
  CZorTabButton* m_current = nullptr;  // one of the tabs
  eng::WeakRef<eng::Object> m_view;    // the linked stacked view
  bool m_byScript = false;
};
