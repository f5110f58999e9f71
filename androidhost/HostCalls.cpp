#include "androidhost/HostCalls.h"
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
