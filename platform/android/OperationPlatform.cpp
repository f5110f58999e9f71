#include "platform/android/OperationPlatform.h"
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include "GameSource/GameLogic/LogicHandler.h"
#include "GameSource/GameLogic/LoginLogic.h"
#include "GameSource/GameScheme/GameManager.h"
#include "Network/DownloadTransfer.h"
#include "Network/DownloadWorker.h"
#include "Network/HttpText.h"
#include "androidhost/HostCalls.h"
#include "config/ClientSettings.h"
#include "support/Log.h"

namespace {
std::string s_version;
std::string s_identifier;
bool s_pending = false;
std::string s_loginUin;
std::string s_session;

constexpr size_t kMaxPingAddress = 255;

// Pings share one worker, so a server that stalls them holds one thread and its sockets, not
// one per ping; past a few waiting pings new ones are dropped (a ping is never retried anyway).
constexpr int kMaxWaitingPings = 8;
std::atomic<int> s_waitingPings{0};
download::DownloadWorker& pingWorker() {
  static download::DownloadWorker worker;  // stopped and joined when the process ends
  return worker;
}

// atoi rules (leading blanks, sign, digits up to the first other character), without atoi's
// undefined overflow.
uint8_t lowByte(const std::string& piece) { return static_cast<uint8_t>(std::strtol(piece.c_str(), nullptr, 10)); }

std::string cached(std::string& cache, std::string (*ask)()) {
  if (cache.empty()) cache = ask();
  return cache;
}
}  // namespace

bool OperationPlatform::initialize() {
  initializeThirdSDKJNI();
  return false;
}

int OperationPlatform::type() { return OperationPlatform_AndroidThird; }

void OperationPlatform::SetVersion(const char* text) { s_version = text ? text : ""; }

std::string OperationPlatform::GetVersion() { return s_version; }

void OperationPlatform::GetVersion(std::vector<uint8_t>& bytes) {
  bytes.clear();
  size_t first = s_version.find('.');
  if (first == std::string::npos) return;
  bytes.push_back(lowByte(s_version.substr(0, first)));
  size_t second = s_version.find('.', first + 1);
  if (second == std::string::npos) return;
  bytes.push_back(lowByte(s_version.substr(first + 1, second - first - 1)));
  bytes.push_back(lowByte(s_version.substr(second + 1)));
}

void OperationPlatform::SetIdentifier(const char* text) { s_identifier = text ? text : ""; }

std::string OperationPlatform::GetIdentifier() { return s_identifier; }

bool OperationPlatform::IsPending() { return s_pending; }

void OperationPlatform::SetPending(bool pending) { s_pending = pending; }

void OperationPlatform::OnLoginVerify() {
  // The login logic's callbacks use only the registry, so any current handler answers them.
  if (CLogicHandler* handler = CGameManager::shread()->getCurrLogicHandle())
    handler->callScriptMethod(CLoginLogic::ScriptMethod_LoginVerify);
}

void OperationPlatform::OnLoginResult(int code) {
  if (CLogicHandler* handler = CGameManager::shread()->getCurrLogicHandle())
    handler->callScriptMethod<int>(CLoginLogic::ScriptMethod_LoginResult, code);
}

void OperationPlatform::SwitchAccount() {
  s_loginUin.clear();
  s_session.clear();
  switchAccountThirdSDKJNI();
}

bool OperationPlatform::IsLogined() { return isLoginedThirdSDKJNI(); }

void OperationPlatform::Login() { loginThirdSDKJNI(); }

std::string OperationPlatform::GetLoginUin() { return cached(s_loginUin, getLoginUinThirdSDKJNI); }

std::string OperationPlatform::GetSession() { return cached(s_session, getSessionThirdSDKJNI); }

void OperationPlatform::OnPause() { onPauseThirdSDKJNI(); }

void OperationPlatform::Logout() {
  s_loginUin.clear();
  s_session.clear();
  logoutThirdSDKJNI();
}

void OperationPlatform::sendServerID(int id) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", id);
  sendServerIDThirdSDKJNI(text);
}

std::string OperationPlatform::AdIdentifierAddress(const char* url, int step) {
  if (s_identifier.empty() || !url || !*url) return "";
  const int appId = config::ClientSettings::getInt(config::kStoreAppId, 0);
  char address[kMaxPingAddress + 1];
  const int length =
      std::snprintf(address, sizeof address, "%s?mac=%s&appid=%d&step=%d", url, s_identifier.c_str(), appId, step);
  if (length < 0 || static_cast<size_t>(length) > kMaxPingAddress) {
    Dov::XLogError("advertising ping not sent: its address passes %zu characters", kMaxPingAddress);
    return "";
  }
  return address;
}

void OperationPlatform::SendAdIdentifier(const char* url, int step) {
  std::string address = AdIdentifierAddress(url, step);
  if (address.empty()) return;
  if (s_waitingPings.fetch_add(1) >= kMaxWaitingPings) {
    s_waitingPings.fetch_sub(1);
    Dov::XLogError("advertising ping not sent: %d are still waiting", kMaxWaitingPings);
    return;
  }
  // libcurl's set-up on this (main) thread, before the worker exists: set up from the worker,
  // its end-of-process clean-up would run while the worker still lives.
  download::initCurlOnce();
  // Fire and forget: the reply is not read; the address carries the identifier, so it is not logged.
  const bool posted = pingWorker().post([address](const std::atomic<bool>& stopping) {
    httptext::Request request;
    request.url = address;
    request.maxReplyBytes = 4096;
    request.stopping = &stopping;
    httptext::perform(request);
    s_waitingPings.fetch_sub(1);
  });
  if (!posted) s_waitingPings.fetch_sub(1);
}
