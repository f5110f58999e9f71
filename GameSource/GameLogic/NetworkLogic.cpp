#include "GameSource/GameLogic/NetworkLogic.h"

const char* const CNetworkLogic::ScriptMethod_OnNetworkConnect = "OnNetworkConnect";
const char* const CNetworkLogic::ScriptMethod_OnNetworkConnectResult = "OnNetworkConnectResult";

CNetworkLogic::CNetworkLogic(LogicNode node) : CLogicHandler(node) {}

CNetworkLogic::~CNetworkLogic() {}

// A script may drop its last reference from inside a callback of this tick (a close, a reply):
// the object must outlive the frame loop that is still running on it.
void CNetworkLogic::update(float dt) {
  retain();
  Tick(dt);
  release();
}

void CNetworkLogic::OnNetworkConnect(const char* host, int port) {
  callScriptMethod<const char*, int>(ScriptMethod_OnNetworkConnect, host ? host : "", port);
}

void CNetworkLogic::OnNetworkConnectResult(emConnectRet result) {
  callScriptMethod<int>(ScriptMethod_OnNetworkConnectResult, static_cast<int>(result));
}

void CNetworkLogic::OnNetworkRecv(CNetPacket&) {}

void CNetworkLogic::OnNetworkClose() { callScriptMethod(ScriptMethod_OnClose); }
