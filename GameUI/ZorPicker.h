// A carousel: items stand on an ellipse inside the control; the front one (lowest on the
// screen) is the current one, drawn largest and on top. Scripts turn it one animated step at
// a time (each step that brings another item to the front reports that item's id); a
// sideways drag turns the ring with the finger and, when released, snaps it to the nearest
// item, reporting the new front item once.
#pragma once
#include <deque>
#include "GameUI/ChildLink.h"
#include "GameUI/ZorControl.h"

namespace eng {
class Array;
}

enum PickerEvent { SelectChange = 0 };

class CZorPickerItem : public CZorControl {
public:
  // Null without an image.
  static CZorPickerItem* create(int id, eng::Node* image, eng::Node* unselected, eng::Node* selected);
  static CZorPickerItem* create(int id, const char* image, const char* unselected, const char* selected);
  bool init(int id, eng::Node* image, eng::Node* unselected, eng::Node* selected);

  int getID() const { return m_id; }
  bool isSelected() const override { return m_selected; }
  void setSelected(bool selected) override;
  void UpdateLayout() override;
  void draw() override {}  // the picker lays its items out

private:
  int32_t m_id = 0;
  zorui::ChildLink<eng::Node> m_unselected{this};
  zorui::ChildLink<eng::Node> m_selectedOverlay{this};
  bool m_selected = false;
};

class CZorPicker : public CZorControl {
public:
  static CZorPicker* create(const eng::Size& size, const eng::Size& itemSize, const char* background);
  CZorPicker();
  ~CZorPicker() override;
  bool Init(const eng::Size& size, const eng::Size& itemSize, const char* background);

  bool addItem(int id, const char* frame);
  bool addItem(int id, eng::Node* image);
  bool addItem(int id, const char* image, const char* unselected, const char* selected);
  bool addItem(int id, eng::Node* image, eng::Node* unselected, eng::Node* selected);
  unsigned count() const;
  CZorPickerItem* atItem(int index) const;
  CZorPickerItem* getItem(int id) const;
  int getCurrentID() const;  // -1 without items
  void next();
  void previous();
  float getTurnAngle() const { return m_r; }
  // Ring position i's item (0 is the front).
  CZorPickerItem* ringItem(unsigned i) const { return i < m_ring.size() ? m_ring[i] : nullptr; }

  virtual void onCurrentChange(int id);
  void UpdateLayout() override;
  void update(float dt) override;
  bool touchBegan(eng::Touch* touch) override;
  void touchMoved(eng::Touch* touch) override;
  void touchEnded(eng::Touch* touch) override;

private:
  void startTurn(bool backward);
  void stepRing(bool backward);  // one item to the front, or the front one to the end
  void snapToNearest();

  eng::Array* m_items;  // in addition order (kept)
  eng::Size m_itemSize;
  std::deque<CZorPickerItem*> m_ring;
  float m_step = 0;
  float m_target = 0;
  float m_r = 0;
  bool m_backward = false;
  bool m_touchDown = false;
  bool m_moved = false;
  eng::Point m_dragStart;
  eng::Point m_dragVector;
  bool m_turning = false;
};
