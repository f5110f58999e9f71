#include "GameSource/GameLogic/NetworkLogic.h"

const char* const CNetworkLogic::ScriptMethod_OnNetworkConnect = "OnNetworkConnect";
const char* const CNetworkLogic::ScriptMethod_OnNetworkConnectResult = "OnNetworkConnectResult";

CNetworkLogic::CNetworkLogic(LogicNode node) : CLogicHandler(node) {}

CNetworkLogic::~CNetworkLogic() {}

void CNetworkLogic::update(float dt) { Tick(dt); }

void CNetworkLogic::OnNetworkConnect(const char* host, int port) {
  callScriptMethod<const char*, int>(ScriptMethod_OnNetworkConnect, host ? host : "", port);
}

void CNetworkLogic::OnNetworkConnectResult(emConnectRet result) {
  callScriptMethod<int>(ScriptMethod_OnNetworkConnectResult, static_cast<int>(result));
}

void CNetworkLogic::OnNetworkRecv(CNetPacket&) {}

void CNetworkLogic::OnNetworkClose() { callScriptMethod(ScriptMethod_OnClose); }
