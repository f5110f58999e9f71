// The calls the library makes to the Android host's Java side (dialogs and local notifications),
// behind one interface: the host under JNI implements it, tests install one that records what
// it was asked and answers as told. With no host installed nothing is shown: a dialog reports
// that it could not be shown and notifications are dropped (logged).
#pragma once
#include <vector>

namespace androidhost {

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
  // The application is about to exit.
  virtual void willExitZorApp() {}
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
void willExitZorApp();
// Pauses the director (the SDK owns the screen until it answers), then asks the host to pay.
void paymentThirdSDKJNI(int server, const char* name, const char* productText, const char* productName, double price);
