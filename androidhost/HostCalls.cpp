#include "androidhost/HostCalls.h"
#include "engine/Director.h"
#include "support/Log.h"

namespace androidhost {

namespace {
HostCalls* g_host = nullptr;
}

void setHostCalls(HostCalls* host) { g_host = host; }
HostCalls* hostCalls() { return g_host; }

}  // namespace androidhost

int ZorBlockDialog(const char* title, const char* message, const char* const* labels, const int* ids, int count) {
  if (!title) return kZorDialogNotShown;
  androidhost::HostCalls* host = androidhost::hostCalls();
  if (!host) {
    Dov::XLogError("dialog \"%s\" not shown: no host", title);
    return kZorDialogNotShown;
  }
  std::vector<const char*> labelList;
  std::vector<int> idList;
  for (int i = 0; i < count; ++i) {
    labelList.push_back(labels[i] ? labels[i] : "");
    idList.push_back(ids[i]);
  }
  int pressed = kZorDialogNotShown;
  if (!host->showDialogWithBlock(title, message ? message : "", labelList, idList, &pressed)) return kZorDialogNotShown;
  return pressed;
}

void addZorNotify(int id, const char* first, const char* second, int value) {
  if (androidhost::HostCalls* host = androidhost::hostCalls()) host->addZorNotify(id, first, second, value);
  else Dov::XLog("notification %d dropped: no host", id);
}

void cancelZorNotify(int id) {
  if (androidhost::HostCalls* host = androidhost::hostCalls()) host->cancelZorNotify(id);
}

void clearAllZorNotify() {
  if (androidhost::HostCalls* host = androidhost::hostCalls()) host->clearAllZorNotify();
}

void willExitZorApp() {
  if (androidhost::HostCalls* host = androidhost::hostCalls()) host->willExitZorApp();
}

void paymentThirdSDKJNI(int server, const char* name, const char* productText, const char* productName, double price) {
  eng::Director::shared()->pause();
  androidhost::HostCalls* host = androidhost::hostCalls();
  if (!host) {
    Dov::XLogError("payment not started: no host");
    return;
  }
  host->paymentThirdSDK(server, name ? name : "", productText ? productText : "", productName ? productName : "", price);
}
