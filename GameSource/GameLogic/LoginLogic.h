// The login screens' link to the account server: guest and user registration, the logon
// challenge and proof, account information, the paged server list, the role check and the
// game-server login token. Scripts post requests by name and receive every reply as a named
// callback; the order of the steps is theirs and the server's.
//
// Of the password only its salted 16-byte digest is kept (for the proof), wiped when replaced
// and on destruction; it, the token and the session never reach the log.
#pragma once
#include <cstdint>
#include <string>
#include "GameSource/GameLogic/NetworkLogic.h"

class LogicVariant;

class CLoginLogic : public CNetworkLogic {
public:
  static const char* const ScriptMethod_RegisterGuestAccountResult;
  static const char* const ScriptMethod_RegisterAccountResult;
  static const char* const ScriptMethod_AuthLogonChallenge;
  static const char* const ScriptMethod_AuthLogonProof;
  static const char* const ScriptMethod_addAccountInfo;
  static const char* const ScriptMethod_SynchroSerListBegin;
  static const char* const ScriptMethod_addServerItem;
  static const char* const ScriptMethod_SynchroSerListEnd;
  static const char* const ScriptMethod_addAccountRoleInfo;
  static const char* const ScriptMethod_LoginGameServerResult;
  static const char* const ScriptMethod_LoginVerify;
  static const char* const ScriptMethod_LoginResult;

  // The new object with the caller's one reference (not pending release), or null.
  static CLoginLogic* create();
  ~CLoginLogic() override;

  // Runs the request of that name (if any) and releases one reference of `args` (when not null).
  void PostMethod(const char* name, LogicVariant* args) override;
  using CLogicHandler::PostMethod;

  void OnNetworkConnect(const char* host, int port) override;
  // Keys the header cipher before the scripts hear of the connect.
  void OnNetworkConnectResult(emConnectRet result) override;
  void OnNetworkRecv(CNetPacket& packet) override;
  void OnNetworkClose() override;

  // The channel SDK's login events, relayed by the operation-platform facade.
  void OnLoginVerify();
  void OnLoginResult(int code);

  // Request senders, one per request name.
  void PostMethod_AuthLogonChallenge(LogicVariant* args);
  void PostMethod_RegisterAccount(LogicVariant* args);
  void PostMethod_RegisterAguestAccount(LogicVariant* args);
  void PostMethod_CheckServerRole(LogicVariant* args);
  void PostMethod_LoginGameServer(LogicVariant* args);

  // Reply receivers, one per opcode; each gets a payload at least as long as its table row says.
  void RecvRegisterGuestAccount(CNetPacket& packet);
  void RecvRegisterAccount(CNetPacket& packet);
  void RecvAuthLogonChallenge(CNetPacket& packet);
  void RecvAuthLogonProof(CNetPacket& packet);
  void RecvAccountInfo(CNetPacket& packet);
  void RecvServerList(CNetPacket& packet);
  void RecvServerUserInfo(CNetPacket& packet);
  void RecvLoginWorldServer(CNetPacket& packet);

protected:
  CLoginLogic();

private:
  void forgetPassword();
  void sendLogonProof();

  std::string m_accountName;
  uint8_t m_passwordDigest[16];
  bool m_hasDigest = false;
};
