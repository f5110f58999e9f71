// A full-screen layer holding menu items. It takes touches one by one at its own priority
// (kMenuHandlerPriority unless changed), swallows the ones that land on an enabled, visible
// item, tracks the finger across items and activates the item the finger is lifted on.
#pragma once
#include <initializer_list>
#include "engine/Layer.h"

namespace eng {

class MenuItem;

class Menu : public Layer {
public:
  static constexpr int kMenuHandlerPriority = -128;
  static Menu* create();
  static Menu* createWithItems(std::initializer_list<MenuItem*> items);
  ~Menu() override;
  bool init() override;

  void addChild(Node* child, int zOrder, int tag) override;
  using Node::addChild;
  void onExit() override;

  // Stored for layouts of later subclasses; the menu itself places nothing.
  void setMenuAlignment(int alignment);
  int getMenuAlignment() const { return m_alignment; }
  void setPadding(float padding);
  float getPadding() const { return m_padding; }
  void setCutIndex(int index);
  int getCutIndex() const { return m_cutIndex; }
  virtual void updateAlignment() {}

  bool touchBegan(Touch* touch) override;
  void touchMoved(Touch* touch) override;
  void touchEnded(Touch* touch) override;
  void touchCancelled(Touch* touch) override;

protected:
  MenuItem* itemForTouch(Touch* touch);
  void setSelectedItem(MenuItem* item);

  MenuItem* m_selectedItem = nullptr;  // kept while the finger is down
  bool m_tracking = false;
  int m_alignment = 0;
  float m_padding = 0;
  int m_cutIndex = 0;
};

}  // namespace eng
