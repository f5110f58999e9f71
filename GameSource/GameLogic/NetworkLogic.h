// A logic handler that is also a server connection: the scripts connect it, and its connection
// events reach them as the named callbacks "OnNetworkConnect", "OnNetworkConnectResult" and
// "OnClose". Base of the account-server login and of the game session; never created alone.
#pragma once
#include "GameSource/GameLogic/LogicHandler.h"
#include "Network/Network.h"

class CNetworkLogic : public CLogicHandler, public CNetwork {
public:
  static const char* const ScriptMethod_OnNetworkConnect;
  static const char* const ScriptMethod_OnNetworkConnectResult;

  explicit CNetworkLogic(LogicNode node);
  ~CNetworkLogic() override;

  // Ticks the connection.
  void update(float dt) override;

  void OnNetworkConnect(const char* host, int port) override;
  void OnNetworkConnectResult(emConnectRet result) override;
  void OnNetworkRecv(CNetPacket& packet) override;
  void OnNetworkClose() override;
};
