// The one place that knows which distribution channel the client serves: the platform type,
// the application version and device identifier the host hands over at start-up, the pending
// review flag of the version check, the channel SDK's login uin and session (cached), and the
// SDK calls through the host. Static; no member is locked (main thread, and the host's natives
// which the host delivers on the same thread).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum {
  OperationPlatform_Nil = 0,
  OperationPlatform_Apple = 1,
  OperationPlatform_Android = 2,
  OperationPlatform_JB_Quenta = 3,
  OperationPlatform_JB_Tarvo = 4,
  OperationPlatform_AndroidThird = 5,  // Android with the channel operator's SDK
};

enum { LoginResult_Success = 0, LoginResult_UserCancel = 1, LoginResult_PlatformError = 2 };

class OperationPlatform {
public:
  // Asks the host to set up the channel SDK (the director pauses until it answers); false: the
  // answer comes later through the host's natives.
  static bool initialize();
  static void startup() {}
  static int type();

  static void SetVersion(const char* text);
  static std::string GetVersion();
  // The version's dotted numbers, each cut to 8 bits: "1.2.3" gives 1, 2, 3; "2.13" gives 2
  // only; a text without '.' gives none.
  static void GetVersion(std::vector<uint8_t>& bytes);

  static void SetIdentifier(const char* text);
  static std::string GetIdentifier();

  static bool IsPending();
  static void SetPending(bool pending);
  static bool IsPreview() { return false; }
  static bool IsPreviewInternal() { return false; }

  // The SDK's answers, to the current logic handler's script callbacks "LoginVerify" and
  // "LoginResult"; nothing without a current handler.
  static void OnLoginVerify();
  static void OnLoginResult(int code);

  static void SwitchAccount();
  static bool IsLogined();
  static void Login();
  static std::string GetLoginUin();
  static std::string GetSession();
  static void ShowToolBar() {}
  static void HideToolBar() {}
  static void OnPause();
  static void Logout();
  static void sendServerID(int id);

  // The advertising step ping: a GET of "<url>?mac=<identifier>&appid=<store id>&step=<step>"
  // on the pings' one worker, nothing read back. Nothing is sent without an identifier or an
  // address, when the address would pass 255 characters, or while 8 pings still wait.
  static void SendAdIdentifier(const char* url, int step);
  // The ping's address for the given values, or "" when none is sent (tests).
  static std::string AdIdentifierAddress(const char* url, int step);
};
