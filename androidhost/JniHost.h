// The host calls over JNI: each one looks up a static method of the host class Game by name and
// exact signature, makes one call and deletes every local reference it made (the texts, the
// arrays, the class). A missing method is no error: the call is skipped, logged, and the
// default answered. JNI_OnLoad installs it as the host.
#pragma once
#include "androidhost/HostCalls.h"

namespace androidhost {

constexpr const char* kHostClass = "com/morvessa/zorgame/game/Game";

// The Java method names of the enumerations of HostCalls.h.
const char* methodName(HostVoid which);
const char* methodName(HostBool which);
const char* methodName(HostText which);
const char* methodName(HostTextArg which);

class JniHost : public HostCalls {
public:
  static JniHost* shared();

  bool showDialogWithBlock(const char* title, const char* message, const std::vector<const char*>& labels,
                           const std::vector<int>& ids, int* pressed) override;
  void addZorNotify(int id, const char* first, const char* second, int value) override;
  void cancelZorNotify(int id) override;
  void clearAllZorNotify() override;
  void paymentThirdSDK(int server, const char* name, const char* productText, const char* productName,
                       double price) override;
  void call(HostVoid which) override;
  bool ask(HostBool which) override;
  std::string text(HostText which) override;
  void pass(HostTextArg which, const char* text) override;
  void showDialog(const char* title, const char* message, const std::vector<const char*>& labels,
                  const std::vector<int>& ids) override;
  void showToast(const char* text, int value) override;
};

}  // namespace androidhost
