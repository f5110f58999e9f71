// Native modal alerts: a title, a message and a few buttons, shown by the host's blocking
// dialog. Show returns the id of the pressed button, or -1 when no dialog could be shown; it
// always frees the alert it was given. The enumerations take any int: scripts pass plain numbers.
#pragma once
#include <string>
#include <vector>

enum ALERT_FLAGS : int { ALERT_ERROR = 0, ALERT_WARNING = 1, ALERT_INFOMATION = 2 };
enum ALERT_BUTTON_FLAGS : int { ALERT_BUTTON_NORMAL = 0, ALERT_BUTTON_RETURN = 1, ALERT_BUTTON_ESCAPE = 2 };
enum ALERT_BUTTON_TYPE : int { ALERT_BUTTON_OK = 0, ALERT_BUTTON_YESNO = 1, ALERT_BUTTON_OKCANCEL = 2 };
enum { BUTTONID_OK = 0, BUTTONID_CANCEL = 1, BUTTONID_YES = 2, BUTTONID_NO = 3 };

struct ZorAlertButton {
  ALERT_BUTTON_FLAGS flags;
  int id;
  std::string label;
};

class ZorAlert {
public:
  typedef void (*Callback)(int buttonId);
  static constexpr int kNotShown = -1;

  // The caller owns it until it hands it to Show.
  static ZorAlert* create(ALERT_FLAGS flags, const char* title, const char* message);
  ~ZorAlert();

  // False for a negative id or one already used.
  bool AddButton(int id, const char* label, ALERT_BUTTON_FLAGS flags = ALERT_BUTTON_NORMAL);
  void RemoveButton(int id);
  bool HasButton(int id) const;

  static int Show(ZorAlert* alert);
  static int Show(ZorAlert* alert, Callback callback);
  // With the standard buttons of the type, labelled in the device language.
  static int Show(ALERT_FLAGS flags, ALERT_BUTTON_TYPE type, const char* title, const char* message);
  static int Show(ALERT_FLAGS flags, ALERT_BUTTON_TYPE type, const char* title, const char* message,
                  Callback callback);
  static int SimpleShow(const char* title, const char* message);

  Callback getCallback() const { return m_callback; }
  ALERT_FLAGS getFlags() const { return m_flags; }
  const std::string& getTitle() const { return m_title; }
  const std::string& getMessage() const { return m_message; }
  const std::vector<ZorAlertButton*>& getButtons() const { return m_buttons; }

  // Adds the standard set of the type (none for an unknown type).
  void AddStandardButtons(ALERT_BUTTON_TYPE type);

private:
  ZorAlert(ALERT_FLAGS flags, const char* title, const char* message);
  ZorAlert(const ZorAlert&) = delete;
  ZorAlert& operator=(const ZorAlert&) = delete;

  ALERT_FLAGS m_flags;
  std::string m_title;
  std::string m_message;
  std::vector<ZorAlertButton*> m_buttons;
  Callback m_callback = nullptr;
};

class ZorAlertImpl {
public:
  // The platform step: the buttons' labels and ids in order to the host's blocking dialog.
  // False when the host showed nothing.
  static bool AlertShow(ZorAlert* alert, int* pressed);
};
