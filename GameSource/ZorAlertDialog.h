// An alert shown inside the engine as a translucent full-screen layer over the running scene:
// title, message and one menu item per button. It swallows every touch while shown and hands
// them to its menu; choosing an item removes the dialog and reports the item's button id.
// Any number of buttons can be pressed; when no button can be drawn (there are none, or their
// labels are empty) a tap anywhere closes it (reported as ZorAlert::kNotShown), so the dialog
// can always be dismissed.
#pragma once
#include "GameSource/ZorAlert.h"
#include "engine/Layer.h"

namespace eng {
class Menu;
class Touch;
}  // namespace eng

class ZorAlertDialog : public eng::LayerColor {
public:
  static constexpr int kTouchPriority = -129;
  static constexpr int kZOrder = 1000;  // above the screen's own windows and boxes

  static ZorAlertDialog* create();
  ~ZorAlertDialog() override;
  bool init() override;

  // Takes over the alert (freed with the dialog). The pressed id goes to the callback given,
  // or to the alert's own when none is given.
  bool initDialog(ZorAlert* alert, ZorAlert::Callback callback = nullptr);
  // Onto the director's running scene; false when there is none.
  bool showDialog();

  bool touchBegan(eng::Touch* touch) override;
  void touchMoved(eng::Touch* touch) override;
  void touchEnded(eng::Touch* touch) override;
  void touchCancelled(eng::Touch* touch) override;

  void menuItemCallback(eng::Object* item);

  eng::Menu* getMenu() const { return m_menu; }
  const ZorAlert* getAlert() const { return m_alert; }

private:
  void close(int buttonId);

  ZorAlert* m_alert = nullptr;  // owned
  ZorAlert::Callback m_callback = nullptr;
  eng::Menu* m_menu = nullptr;  // a child
  bool m_menuTracking = false;  // the menu accepted the current touch's begin
  bool m_buttonShown = false;   // some item has an area to tap
};
