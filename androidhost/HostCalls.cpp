/*
 * Forwards the library's C-level calls to whichever HostCalls object is installed. Small helpers
 * carry the shared pattern: look up the host, do nothing or return a neutral answer when there is
 * none, and replace null text with "". Calls that may open an SDK screen pause the director before
 * the host is asked. Dialogs come in two forms: one returns the pressed button directly, the other
 * stores a callback for an answer that arrives later.
 */
#include "androidhost/HostCalls.h"
#include "androidhost/AndroidLog.h"
#include "engine/Director.h"
#include "support/Log.h"

namespace androidhost {

namespace {
HostCalls* g_host = nullptr;
}  // namespace

namespace {
ZorDialogCallback g_dialogCallback = nullptr;

void hostCall(HostVoid which) {
  if (HostCalls* host = hostCalls()) host->call(which);
}

// The pause comes first, so the game is already halted when the host's screen appears.
void pausedHostCall(HostVoid which) {
  eng::Director::shared()->pause();
  hostCall(which);
}

bool hostAsk(HostBool which) {
  HostCalls* host = hostCalls();
  // Without a host the answer is false, the same as the interface's default for a method the host
  // lacks.
  return host && host->ask(which);
}

std::string hostText(HostText which) {
  HostCalls* host = hostCalls();
  return host ? host->text(which) : std::string();
}

void hostPass(HostTextArg which, const char* text) {
  if (HostCalls* host = hostCalls()) host->pass(which, text ? text : "");
}

// Both arrays must hold count entries; a count of 0 gives empty lists. The label pointers are
// borrowed, so the caller's strings have to stay alive during the host call.
void listButtons(const char* const* labels, const int* ids, int count, std::vector<const char*>& labelList,
                 std::vector<int>& idList) {
  for (int i = 0; i < count; ++i) {
    labelList.push_back(labels[i] ? labels[i] : "");
    idList.push_back(ids[i]);
  }
}
}  // namespace

// The host is not owned, so it must be replaced or removed with null before it is destroyed.
void setHostCalls(HostCalls* host) { g_host = host; }
HostCalls* hostCalls() { return g_host; }

}  // namespace androidhost

using namespace androidhost;

int ZorBlockDialog(const char* title, const char* message, const char* const* labels, const int* ids, int count) {
  if (!title) return kZorDialogNotShown;
  androidhost::HostCalls* host = androidhost::hostCalls();
  if (!host) {
    Dov::XLogError("dialog \"%s\" not shown: no host", title);
    return kZorDialogNotShown;
  }
  std::vector<const char*> labelList;
  std::vector<int> idList;
  listButtons(labels, ids, count, labelList, idList);
  // Starts as "not shown", so a host that reports success without setting a button still yields
  // -1.
  int pressed = kZorDialogNotShown;
  if (!host->showDialogWithBlock(title, message ? message : "", labelList, idList, &pressed)) return kZorDialogNotShown;
  return pressed;
}

void addZorNotify(int id, const char* first, const char* second, int value) {
  // The texts go through as given, null included, unlike the dialog and toast texts.
  if (androidhost::HostCalls* host = androidhost::hostCalls()) host->addZorNotify(id, first, second, value);
  else Dov::XLog("notification %d dropped: no host", id);
}

void cancelZorNotify(int id) {
  if (androidhost::HostCalls* host = androidhost::hostCalls()) host->cancelZorNotify(id);
}

void clearAllZorNotify() {
  if (androidhost::HostCalls* host = androidhost::hostCalls()) host->clearAllZorNotify();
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

void ZorDialog(const char* title, const char* message, const char* const* labels, const int* ids, int count,
               ZorDialogCallback callback) {
  // There is a single slot: a second dialog replaces the callback of the first, even if that one
  // is still open. It is stored before the checks below, so it is kept when nothing is shown.
  g_dialogCallback = callback;
  HostCalls* host = hostCalls();
  if (!title || !host) return;
  std::vector<const char*> labelList;
  std::vector<int> idList;
  listButtons(labels, ids, count, labelList, idList);
  host->showDialog(title, message ? message : "", labelList, idList);
}

ZorDialogCallback ZorDialogStoredCallback() { return g_dialogCallback; }

void ZorToast(const char* text, int value) {
  if (HostCalls* host = hostCalls()) host->showToast(text ? text : "", value);
}

void willExitZorApp() { hostCall(HostVoid::willExitapp); }

namespace {
// Each call asks the host again and logs "key=name"; without a host the name is empty and the line
// reads "bundleName=".
std::string loggedName(HostText which, const char* key) {
  std::string name = hostText(which);
  logWrite(LOG_DEBUG, "ZORGAME_Game", (std::string(key) + "=" + name).c_str());
  return name;
}
}  // namespace

std::string getZorGameBundleName() { return loggedName(HostText::getZorGameBundleName, "bundleName"); }
std::string getZorGamePackageName() { return loggedName(HostText::getZorGamePackageName, "packageName"); }

std::string getBundleName() { return getZorGameBundleName(); }
std::string getPackageName() { return getZorGamePackageName(); }

void openURLJNI(const char* url) { hostPass(HostTextArg::openURL, url); }

// Initialising, switching accounts and logging in pause the director; starting up, logging out and
// onPause leave it running.
void initializeThirdSDKJNI() { pausedHostCall(HostVoid::initializeThirdSDK); }
void startUpThirdSDKJNI() { hostCall(HostVoid::startUpThirdSDK); }
void switchAccountThirdSDKJNI() { pausedHostCall(HostVoid::switchAccountThirdSDK); }
bool isLoginedThirdSDKJNI() { return hostAsk(HostBool::isLoginedThirdSDK); }
void loginThirdSDKJNI() { pausedHostCall(HostVoid::loginThirdSDK); }
bool isAutoLoginThirdSDKJNI() { return hostAsk(HostBool::isAutoLoginThirdSDK); }
void logoutThirdSDKJNI() { hostCall(HostVoid::logoutThirdSDK); }
std::string getLoginUinThirdSDKJNI() { return hostText(HostText::getLoginUinThirdSDK); }
std::string getSessionThirdSDKJNI() { return hostText(HostText::getSessionThirdSDK); }
void onPauseThirdSDKJNI() { hostCall(HostVoid::onPauseThirdSDK); }
void sendServerIDThirdSDKJNI(const char* serverId) { hostPass(HostTextArg::sendServerIDThirdSDK, serverId); }
