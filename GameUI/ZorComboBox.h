// A drop-down choice: a box showing the chosen row's text and a drop button; a tap opens a
// list of rows below it (at most five rows tall, scrolling beyond), a tap on a row chooses it
// and closes the list, a touch outside box and list closes it. Each row keeps its value
// object. One choice is reported once, whether made by a tap or by setCurrentIndex.
#pragma once
#include <string>
#include <vector>
#include "GameUI/ChildLink.h"
#include "GameUI/ListView/ListView.h"
#include "GameUI/ZorControl.h"

class LabelPelFont;
namespace eng {
class Scale9Sprite;
class Sprite;
}  // namespace eng

enum ComboBoxEvent { ComboBoxEventCurrentChange = 0 };

class CZorComboBoxNode : public eng::Node {
public:
  static CZorComboBoxNode* create(int index, const eng::Size& size, const char* fontName, int fontSize,
                                  const char* frame);
  ~CZorComboBoxNode() override;
  bool Init(int index, const eng::Size& size, const char* fontName, int fontSize, const char* frame);
  bool init(int index, const eng::Size& size, const char* fontName, int fontSize, const char* frame) {
    return Init(index, size, fontName, fontSize, frame);
  }
  void setValue(const char* text, eng::Object* value);
  void onSelected(bool selected);

  const std::string& getText() const { return m_text; }
  eng::Object* getValue() const { return m_value; }
  int getIndex() const { return m_index; }
  LabelPelFont* getLabel() const { return m_label; }
  eng::Scale9Sprite* getHighlight() const { return m_highlight; }

private:
  zorui::ChildLink<LabelPelFont> m_label{this};
  zorui::ChildLink<eng::Scale9Sprite> m_highlight{this};
  std::string m_text;
  eng::Object* m_value = nullptr;  // kept: the script may hold it only as a pending release
  int32_t m_index = 0;
};

class CZorComboBox : public CZorControl, public CListViewDelegate {
public:
  static CZorComboBox* create(const char* background, const eng::Size& size, const char* button,
                              const char* disabledButton, const char* listBackground, const char* scrollBar,
                              const char* rowSelection, const char* fontName, int fontSize);
  CZorComboBox();
  ~CZorComboBox() override;
  bool Init(const char* background, const eng::Size& size, const char* button, const char* disabledButton,
            const char* listBackground, const char* scrollBar, const char* rowSelection, const char* fontName,
            int fontSize);
  bool init(const char* background, const eng::Size& size, const char* button, const char* disabledButton,
            const char* listBackground, const char* scrollBar, const char* rowSelection, const char* fontName,
            int fontSize) {
    return Init(background, size, button, disabledButton, listBackground, scrollBar, rowSelection, fontName,
                fontSize);
  }

  void AddItem(const char* text) { AddItem(text, nullptr); }
  void AddItem(const char* text, eng::Object* value);
  void setCurrentIndex(int index);
  int getCurrentIndex() const;
  eng::Object* getCurrentValue() const;
  const char* getCurrentText() const;
  eng::Object* getItemValue(int index) const;
  const char* getItemText(int index) const;
  CZorComboBoxNode* getItem(int index) const;
  void clear();
  unsigned int count() const { return static_cast<unsigned int>(m_rows.size()); }

  CListView* getList() const { return m_list; }
  bool isOpen() const { return m_open; }
  bool isPressed() const { return m_pressed; }
  eng::Sprite* getDropButton() const { return m_button; }
  eng::Sprite* getDisabledDropButton() const { return m_disabledButton; }
  LabelPelFont* getValueLabel() const { return m_valueLabel; }
  const eng::Size& getRowSize() const { return m_rowSize; }

  virtual void onTouchDown();
  virtual void onTouchUp();
  virtual void onTochChick();
  virtual void onCurrentChange(int index);
  virtual void onDropDown();
  void OnListViewChicked(eng::Node* node) override;
  void OnListViewSelected(eng::Node* node) override;

  bool touchBegan(eng::Touch* touch) override;
  void touchMoved(eng::Touch* touch) override;
  void touchEnded(eng::Touch* touch) override;
  void UpdateLayout() override;

  static constexpr int kZoomTag = static_cast<int>(0xCCCB0001u);
  static constexpr int kMaxShownRows = 5;

private:
  void updateList();
  void setOpen(bool open);
  void zoomStep();
  void setChosen(CZorComboBoxNode* row);

  std::vector<CZorComboBoxNode*> m_rows;  // one reference each
  zorui::ChildLink<eng::Sprite> m_button{this};
  zorui::ChildLink<eng::Sprite> m_disabledButton{this};
  zorui::ChildLink<LabelPelFont> m_valueLabel{this};
  zorui::ChildLink<CListView> m_list{this};
  std::string m_fontName;
  int32_t m_fontSize = 0;
  std::string m_rowSelectionFrame;
  bool m_pressed = false;
  bool m_zoom = true;
  eng::Size m_rowSize;
  CZorComboBoxNode* m_chosen = nullptr;  // kept, also after clear()
  bool m_open = false;
  bool m_choosing = false;  // inside setCurrentIndex: the list's own report only closes it
};
