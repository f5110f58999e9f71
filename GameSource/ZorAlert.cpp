/*
 * Collects an alert's texts and buttons and passes them to the host's blocking dialog. The Show
 * overloads all end in the one taking a single alert, which asks ZorAlertImpl for the answer and
 * then deletes the alert, shown or not. An alert must therefore be on the heap and must not be
 * touched after Show.
 */
#include "GameSource/ZorAlert.h"
#include "androidhost/HostCalls.h"
#include "engine/Application.h"

ZorAlert* ZorAlert::create(ALERT_FLAGS flags, const char* title, const char* message) {
  return new ZorAlert(flags, title, message);
}

ZorAlert::ZorAlert(ALERT_FLAGS flags, const char* title, const char* message)
    : m_flags(flags), m_title(title ? title : ""), m_message(message ? message : "") {}

ZorAlert::~ZorAlert() {
  for (ZorAlertButton* button : m_buttons) delete button;
}

bool ZorAlert::AddButton(int id, const char* label, ALERT_BUTTON_FLAGS flags) {
  // Negative ids are kept out so that no button can be mistaken for kNotShown, which is -1; unique
  // ids let an answer name exactly one button.
  if (id < 0 || HasButton(id)) return false;
  m_buttons.push_back(new ZorAlertButton{flags, id, label ? label : ""});
  return true;
}

void ZorAlert::RemoveButton(int id) {
  for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it) {
    if ((*it)->id == id) {
      delete *it;
      m_buttons.erase(it);
      // The erase has invalidated the iterator, so the loop must end here; ids are unique, so no
      // second match can follow.
      return;
    }
  }
}

bool ZorAlert::HasButton(int id) const {
  for (const ZorAlertButton* button : m_buttons) {
    if (button->id == id) return true;
  }
  return false;
}

void ZorAlert::AddStandardButtons(ALERT_BUTTON_TYPE type) {
  const bool chinese = eng::Application::sharedApplication()->getCurrentLanguage() == eng::kLanguageChinese;
  const char* ok = chinese ? "确定" : "OK";
  switch (type) {
    case ALERT_BUTTON_OK:
      AddButton(BUTTONID_OK, ok);
      break;
    case ALERT_BUTTON_YESNO:
      AddButton(BUTTONID_YES, "YES");
      AddButton(BUTTONID_NO, "NO");
      break;
    case ALERT_BUTTON_OKCANCEL:
      AddButton(BUTTONID_OK, ok);
      AddButton(BUTTONID_CANCEL, chinese ? "取消" : "Cancel");
      break;
  }
}

int ZorAlert::Show(ZorAlert* alert) {
  if (!alert) return kNotShown;
  int pressed = kNotShown;
  const bool shown = ZorAlertImpl::AlertShow(alert, &pressed);
  // The answer already sits in a local, so the alert can go before the result is returned.
  delete alert;
  return shown ? pressed : kNotShown;
}

int ZorAlert::Show(ZorAlert* alert, Callback callback) {
  // A null alert is passed on as it is, and the other Show answers it with kNotShown.
  if (alert) alert->m_callback = callback;
  return Show(alert);
}

int ZorAlert::Show(ALERT_FLAGS flags, ALERT_BUTTON_TYPE type, const char* title, const char* message) {
  return Show(flags, type, title, message, nullptr);
}

int ZorAlert::Show(ALERT_FLAGS flags, ALERT_BUTTON_TYPE type, const char* title, const char* message,
                   Callback callback) {
  ZorAlert* alert = create(flags, title, message);
  alert->AddStandardButtons(type);
  return Show(alert, callback);
}

int ZorAlert::SimpleShow(const char* title, const char* message) {
  return Show(ALERT_INFOMATION, ALERT_BUTTON_OK, title, message);
}

bool ZorAlertImpl::AlertShow(ZorAlert* alert, int* pressed) {
  std::vector<const char*> labels;
  std::vector<int> ids;
  for (const ZorAlertButton* button : alert->getButtons()) {
    // These pointers lead into the buttons' own strings, so the alert and its buttons must stay
    // unchanged until the dialog returns. Labels and ids are filled in step: the same index means
    // the same button.
    labels.push_back(button->label.c_str());
    ids.push_back(button->id);
  }
  const int answer = ZorBlockDialog(alert->getTitle().c_str(), alert->getMessage().c_str(), labels.data(), ids.data(),
                                    static_cast<int>(ids.size()));
  if (answer == kZorDialogNotShown) return false;
  *pressed = answer;
  return true;
}
