// The calls the library makes to the Android host's Java side (dialogs, local notifications,
// the channel SDK), behind one interface: the host under JNI implements it (JniHost, installed
// when the VM loads the library), tests install one that records what it was asked and answers
// as told. With no host installed nothing is shown: a dialog reports that it could not be shown
// and notifications are dropped (logged).
#pragma once
#include <string>
#include <vector>

namespace androidhost {

// The host's methods without arguments and result, with a yes/no result, with a text result,
// and with one text argument. A host that lacks one answers false or "".
enum class HostVoid {
  willExitapp,
  initializeThirdSDK,
  startUpThirdSDK,
  switchAccountThirdSDK,
  loginThirdSDK,
  logoutThirdSDK,
  onPauseThirdSDK,
};
enum class HostBool { isLoginedThirdSDK, isAutoLoginThirdSDK };
enum class HostText { getZorGameBundleName, getZorGamePackageName, getLoginUinThirdSDK, getSessionThirdSDK };
enum class HostTextArg { openURL, sendServerIDThirdSDK };

class HostCalls {
public:
  virtual ~HostCalls() {}
  // Blocks until the player presses a button; false when the host could not show the dialog
  // (its method is missing). labels and ids are parallel, in the caller's order.
  virtual bool showDialogWithBlock(const char* title, const char* message, const std::vector<const char*>& labels,
                                   const std::vector<int>& ids, int* pressed) = 0;
  // The texts pass through unchanged (null included); their meaning is the host's.
  virtual void addZorNotify(int id, const char* first, const char* second, int value) = 0;
  virtual void cancelZorNotify(int id) = 0;
  virtual void clearAllZorNotify() = 0;
  // The channel SDK's payment screen; its outcome comes back later through the host's natives.
  virtual void paymentThirdSDK(int server, const char* name, const char* productText, const char* productName,
                               double price) = 0;

  virtual void call(HostVoid) {}
  virtual bool ask(HostBool) { return false; }
  virtual std::string text(HostText) { return ""; }
  virtual void pass(HostTextArg, const char*) {}
  // The pressed button comes back later through the host's callDialogCallBack native.
  virtual void showDialog(const char*, const char*, const std::vector<const char*>&, const std::vector<int>&) {}
  virtual void showToast(const char*, int) {}
};

// Not owned; null removes it.
void setHostCalls(HostCalls* host);
HostCalls* hostCalls();

}  // namespace androidhost

// What a blocking dialog answers when nothing was shown (a null title, no host, no method).
constexpr int kZorDialogNotShown = -1;

// The C-level entries of the bridge. ZorBlockDialog returns the host's answer for the pressed
// button, or kZorDialogNotShown.
int ZorBlockDialog(const char* title, const char* message, const char* const* labels, const int* ids, int count);
void addZorNotify(int id, const char* first, const char* second, int value);
void cancelZorNotify(int id);
void clearAllZorNotify();
// Pauses the director (the SDK owns the screen until it answers), then asks the host to pay.
void paymentThirdSDKJNI(int server, const char* name, const char* productText, const char* productName, double price);

// The non-blocking dialog: the callback is kept (whatever the title) for the host's answer.
typedef void (*ZorDialogCallback)(int buttonId);
void ZorDialog(const char* title, const char* message, const char* const* labels, const int* ids, int count,
               ZorDialogCallback callback);
ZorDialogCallback ZorDialogStoredCallback();
void ZorToast(const char* text, int value);
void willExitZorApp();
std::string getZorGameBundleName();
std::string getZorGamePackageName();
std::string getBundleName();
std::string getPackageName();
void openURLJNI(const char* url);

// The channel SDK. Those that may bring up the SDK's own screen pause the director first; the
// host's answer resumes it.
void initializeThirdSDKJNI();
void startUpThirdSDKJNI();
void switchAccountThirdSDKJNI();
bool isLoginedThirdSDKJNI();
void loginThirdSDKJNI();
bool isAutoLoginThirdSDKJNI();
void logoutThirdSDKJNI();
std::string getLoginUinThirdSDKJNI();
std::string getSessionThirdSDKJNI();
void onPauseThirdSDKJNI();
void sendServerIDThirdSDKJNI(const char* serverId);
