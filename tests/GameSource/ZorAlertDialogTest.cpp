// The in-engine alert dialog through touches: every button of any number of them reports its
// id and closes the dialog, a dialog without buttons closes on a tap, and nothing beneath it
// hears a touch while it is shown.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "GameSource/ZorAlertDialog.h"
#include "GameUI/UiFixture.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"

using namespace uitest;

namespace {

std::vector<int> g_pressed;
void recordPress(int id) { g_pressed.push_back(id); }

class ZorAlertDialogTest : public UiTest {
protected:
  eng::Layer* behind = nullptr;  // full-screen, at priority 0: hears what the dialog lets through

  void SetUp() override {
    UiTest::SetUp();
    g_pressed.clear();
    behind = eng::Layer::create();
    behind->setTouchMode(eng::TouchMode::OneByOne);
    behind->registerScriptTouchHandler(9, false, 0, true);
    behind->setTouchEnabled(true);
    scene->addChild(behind);
  }
  // A shown dialog with buttons of these ids (labelled "b<id>").
  ZorAlertDialog* show(const std::vector<int>& ids) {
    ZorAlert* alert = ZorAlert::create(ALERT_WARNING, "Title", "Message");
    for (int id : ids) alert->AddButton(id, ("b" + std::to_string(id)).c_str());
    ZorAlertDialog* dialog = ZorAlertDialog::create();
    EXPECT_TRUE(dialog->initDialog(alert, recordPress));
    EXPECT_TRUE(dialog->showDialog());
    step();
    return dialog;
  }
  // The centre of the item of a button, in drawing coordinates.
  static eng::Point itemCentre(ZorAlertDialog* dialog, int id) {
    eng::Node* item = dialog->getMenu()->getChildByTag(id);
    EXPECT_NE(item, nullptr);
    if (!item) return eng::Point();
    eng::Rect box = static_cast<eng::MenuItem*>(item)->rect();
    return dialog->getMenu()->convertToWorldSpace(eng::Point(box.getMidX(), box.getMidY()));
  }
  bool shown(ZorAlertDialog* dialog) const { return dialog->getParent() == scene; }
  // Whether any touch reached the layer beneath.
  bool touchedBehind() const {
    for (const std::string& line : script->lines)
      if (line.rfind("touch", 0) == 0) return true;
    return false;
  }
};

TEST_F(ZorAlertDialogTest, EveryButtonOfAnyNumberReportsItsIdAndCloses) {
  const std::vector<std::vector<int>> sets = {{0}, {2, 3}, {0, 1, 7}, {4, 3, 2, 1, 0, 9}};
  for (const auto& ids : sets) {
    for (int id : ids) {
      SCOPED_TRACE(std::to_string(ids.size()) + " buttons, pressing " + std::to_string(id));
      g_pressed.clear();
      ZorAlertDialog* dialog = show(ids);
      eng::Retained keep(dialog);
      tap(itemCentre(dialog, id).x, itemCentre(dialog, id).y);
      EXPECT_EQ(g_pressed, std::vector<int>{id});
      EXPECT_FALSE(shown(dialog));
      EXPECT_FALSE(dispatcher()->isRegistered(dialog));
    }
  }
  EXPECT_FALSE(touchedBehind());
}

TEST_F(ZorAlertDialogTest, ButtonsSitWhereTheNativeLayoutPutsThemAndNeverOverlap) {
  const float b = 480.0f / 3, c = 320.0f / 3;
  ZorAlertDialog* one = show({0});
  EXPECT_EQ(one->getMenu()->getChildByTag(0)->getPosition(), eng::Point(b + 2 * b / 5, c));
  one->removeFromParent();
  ZorAlertDialog* two = show({2, 3});
  EXPECT_EQ(two->getMenu()->getChildByTag(2)->getPosition(), eng::Point(b + b / 5, c));
  EXPECT_EQ(two->getMenu()->getChildByTag(3)->getPosition(), eng::Point(b + b / 5, c + c / 5));
  two->removeFromParent();
  ZorAlertDialog* many = show({0, 1, 2, 3, 4, 5, 6, 7});
  float lastY = 1e9f;
  for (int id = 0; id < 8; ++id) {
    eng::Point at = many->getMenu()->getChildByTag(id)->getPosition();
    EXPECT_GT(at.y, 0);
    EXPECT_LT(at.y, lastY) << id;
    lastY = at.y;
  }
}

TEST_F(ZorAlertDialogTest, WithoutButtonsATapAnywhereCloses) {
  ZorAlertDialog* dialog = show({});
  eng::Retained keep(dialog);
  down(10, 10);
  EXPECT_TRUE(shown(dialog));
  up(10, 10);
  EXPECT_EQ(g_pressed, std::vector<int>{ZorAlert::kNotShown});
  EXPECT_FALSE(shown(dialog));
  EXPECT_FALSE(touchedBehind());
}

// Buttons with empty labels have nothing to tap: the dialog closes on a tap as if it had none.
TEST_F(ZorAlertDialogTest, ButtonsThatCannotBeDrawnCloseItOnATap) {
  ZorAlert* alert = ZorAlert::create(ALERT_WARNING, "Title", "Message");
  alert->AddButton(BUTTONID_OK, "");
  alert->AddButton(BUTTONID_CANCEL, "");
  ZorAlertDialog* dialog = ZorAlertDialog::create();
  eng::Retained keep(dialog);
  ASSERT_TRUE(dialog->initDialog(alert, recordPress));
  ASSERT_TRUE(dialog->showDialog());
  step();
  tap(240, 160);
  EXPECT_EQ(g_pressed, std::vector<int>{ZorAlert::kNotShown});
  EXPECT_FALSE(shown(dialog));
  EXPECT_FALSE(touchedBehind());
}

TEST_F(ZorAlertDialogTest, TouchesOffTheButtonsOrCancelledKeepItOpenAndReachNothing) {
  ZorAlertDialog* dialog = show({0, 1});
  const eng::Point ok = itemCentre(dialog, 0);
  tap(5, 300);
  down(ok.x, ok.y);
  cancel(ok.x, ok.y);
  down(ok.x, ok.y);  // slides off before lifting
  move(5, 5);
  up(5, 5);
  EXPECT_TRUE(g_pressed.empty());
  EXPECT_TRUE(shown(dialog));
  EXPECT_FALSE(touchedBehind());
  tap(ok.x, ok.y);
  EXPECT_EQ(g_pressed, std::vector<int>{0});
}

TEST_F(ZorAlertDialogTest, ShowingNeedsARunningSceneAndAnAlert) {
  ZorAlertDialog* dialog = ZorAlertDialog::create();
  EXPECT_FALSE(dialog->initDialog(nullptr));
  director()->purge();
  ASSERT_EQ(director()->getRunningScene(), nullptr);
  ZorAlertDialog* orphan = ZorAlertDialog::create();
  ASSERT_TRUE(orphan->initDialog(ZorAlert::create(ALERT_ERROR, "T", "M")));
  EXPECT_FALSE(orphan->showDialog());
}

}  // namespace
