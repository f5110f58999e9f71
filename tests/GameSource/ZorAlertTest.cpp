// Alerts through the host's blocking dialog: the standard button sets per device language,
// the ids returned, and hosts that show nothing. Local notifications pass through unchanged.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "GameSource/ZorAlert.h"
#include "GameSource/ZorNotificationCenter.h"
#include "config/ClientSettings.h"
#include "fixtures/RecordingHost.h"

namespace {

using Labels = std::vector<std::string>;
using Ids = std::vector<int>;

// Runs each test against a recording host that stores the dialogs and calls it receives and
// answers a dialog with the id in host.answer.
class Alerts : public ::testing::Test {
protected:
  void SetUp() override { host.install(); }
  void TearDown() override {
    // Some tests uninstall the host themselves, so this call has to work when no host is left. The
    // language is unset as well, or the next test would inherit the last one set.
    zortest::RecordingHost::uninstall();
    config::ClientSettings::unset(config::kDeviceLanguage);
  }
  zortest::RecordingHost host;
};

TEST_F(Alerts, StandardButtonSetsPerDeviceLanguage) {
  struct Case {
    const char* language;
    ALERT_BUTTON_TYPE type;
    Labels labels;
    Ids ids;
  } cases[] = {
      {"zh_CN", ALERT_BUTTON_OKCANCEL, {"确定", "取消"}, {0, 1}},
      {"en", ALERT_BUTTON_OKCANCEL, {"OK", "Cancel"}, {0, 1}},
      {"zh", ALERT_BUTTON_OK, {"确定"}, {0}},
      {"fr", ALERT_BUTTON_OK, {"OK"}, {0}},
      {"zh", ALERT_BUTTON_YESNO, {"YES", "NO"}, {2, 3}},
      {"en", ALERT_BUTTON_YESNO, {"YES", "NO"}, {2, 3}},
      {"en", static_cast<ALERT_BUTTON_TYPE>(3), {}, {}},
  };
  // YES and NO keep the ids 2 and 3 and their English labels even for "zh"; just the OK and Cancel
  // labels follow the language. Type 3 lies outside the three sets and opens a dialog with no
  // buttons.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " type " + std::to_string(c.type));
    config::ClientSettings::set(config::kDeviceLanguage, c.language);
    host.dialogs.clear();
    // Answering with the last id of the set, such as 1 for OK and Cancel, shows that Show returns
    // the host's answer and not simply the first button. The set without buttons answers 0.
    host.answer = c.ids.empty() ? 0 : c.ids.back();
    EXPECT_EQ(ZorAlert::Show(ALERT_ERROR, c.type, "Title", "Message"), host.answer);
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_EQ(host.dialogs[0].title, "Title");
    EXPECT_EQ(host.dialogs[0].message, "Message");
    EXPECT_EQ(host.dialogs[0].labels, c.labels);
    EXPECT_EQ(host.dialogs[0].ids, c.ids);
  }
}

// A null message reaches the host as an empty string.
TEST_F(Alerts, SimpleShowReturnsOkWhenThePlayerPressesIt) {
  host.answer = BUTTONID_OK;
  EXPECT_EQ(ZorAlert::SimpleShow("Notice", nullptr), 0);
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs[0].message, "");
  EXPECT_EQ(host.dialogs[0].ids, (Ids{0}));
}

// The host sees the buttons in the order they were added, here 5 then 0, not sorted by id. A
// refused duplicate leaves the first label in place, so id 5 still reads "five".
TEST_F(Alerts, ButtonsAreAddedInOrderWithUniqueNonNegativeIds) {
  ZorAlert* alert = ZorAlert::create(ALERT_WARNING, "T", "M");
  EXPECT_TRUE(alert->AddButton(5, "five"));
  EXPECT_TRUE(alert->AddButton(0, "zero", ALERT_BUTTON_ESCAPE));
  EXPECT_FALSE(alert->AddButton(-1, "negative"));
  EXPECT_FALSE(alert->AddButton(5, "again"));
  EXPECT_TRUE(alert->AddButton(9, "nine"));
  alert->RemoveButton(9);
  alert->RemoveButton(42);  // none: nothing happens
  EXPECT_TRUE(alert->HasButton(0));
  EXPECT_FALSE(alert->HasButton(9));
  host.answer = 5;
  EXPECT_EQ(ZorAlert::Show(alert), 5);
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs[0].labels, (Labels{"five", "zero"}));
  EXPECT_EQ(host.dialogs[0].ids, (Ids{5, 0}));
}

// Show frees the alert in every case; ASan's leak check covers the failing ones.
TEST_F(Alerts, NothingShownGivesMinusOneNeverAButtonId) {
  // Two different failures give -1: a host that has no dialog, and no host installed at all. A
  // real button id cannot be confused with them because negative ids are refused.
  host.hasDialog = false;
  EXPECT_EQ(ZorAlert::Show(ALERT_INFOMATION, ALERT_BUTTON_OK, "T", "M"), -1);
  host.hasDialog = true;
  EXPECT_EQ(ZorAlert::Show(ZorAlert::create(ALERT_INFOMATION, nullptr, "M")), 0);  // the title becomes ""
  zortest::RecordingHost::uninstall();
  EXPECT_EQ(ZorAlert::SimpleShow("T", "M"), -1);
  EXPECT_EQ(ZorAlert::Show(nullptr), -1);
  EXPECT_EQ(ZorBlockDialog(nullptr, "M", nullptr, nullptr, 0), kZorDialogNotShown);
}

// The recorder writes the null text as "(null)", which shows that it was passed on as null and not
// turned into an empty string as an alert's message is.
TEST_F(Alerts, NotificationsReachTheHostUnchanged) {
  ZorNotificationCenter::addNotify(7, "关卡", nullptr, 3600);
  ZorNotificationCenter::cancelNotify(7);
  ZorNotificationCenter::clearAll();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"add 7 关卡|(null) 3600", "cancel 7", "clear"}));
  zortest::RecordingHost::uninstall();
  ZorNotificationCenter::addNotify(8, "a", "b", 1);  // no host: dropped
}

}  // namespace
