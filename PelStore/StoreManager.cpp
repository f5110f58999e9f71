/*
 * Drives a purchase from script call to script callback through one shared object. Gateway stores
 * send a trade order and wait for OnResult, which picks a handler by the reply's action, and that
 * handler calls the controller; other stores go to the controller directly. Outcomes meet in
 * OnPaymentResult, which may also report to the gateway. m_sentActions pairs each reply with its
 * request, so requests must go out through send. Startup comes before buying, as without a
 * controller a purchase is refused.
 */
#include "PelStore/StoreManager.h"
#include "PelStore/StoreParam.h"
#include "config/ClientSettings.h"
#include "engine/ScriptEngineInterface.h"
#include "support/ScriptVariant.h"
#include "support/Assert.h"
#include "support/JsonRead.h"
#include "support/Log.h"

namespace {
StoreManager* g_manager = nullptr;

eng::ScriptEngineInterface* scriptEngine() { return eng::ScriptEngineManager::shared()->getScriptEngine(); }

// A reply marked as failed: a "GWR" of anything but the number 0.
bool isGatewayError(const Json::Value& reply) {
  const Json::Value* gwr = jsonread::member(reply, "GWR");
  return gwr && !(gwr->isNumeric() && gwr->asDouble() == 0);
}
}  // namespace

StoreManager* StoreManager::create() {
  if (!g_manager) g_manager = new StoreManager();
  return g_manager;
}

StoreManager* StoreManager::shared() { return g_manager; }

void StoreManager::release() {
  StoreManager* manager = g_manager;
  // Cleared before the delete, so shared() already gives null to code that runs during
  // destruction.
  g_manager = nullptr;
  delete manager;
}

StoreManager::StoreManager()
    : m_accountId(static_cast<uint32_t>(config::ClientSettings::getInt("StoreDefaultAccountID", 1))),
      m_userId(static_cast<uint32_t>(config::ClientSettings::getInt("StoreDefaultUserID", 1))),
      m_gateway(new GatewayWork()) {}

StoreManager::~StoreManager() {
  delete m_controller;
  if (m_resultHandler)
    if (eng::ScriptEngineInterface* engine = scriptEngine()) engine->removeScriptHandler(m_resultHandler);
  // A reply being delivered right now keeps the gateway alive; it must find no delegate. The
  // address stays: reports still queued go to the gateway after the store is gone.
  m_gateway->setDelegate(nullptr);
  m_gateway->release();
}

bool StoreManager::Startup(StoreParam* param) {
  if (!param) {
    PEL_ASSERT(param != nullptr);
    return false;
  }
  // A second Startup replaces the controller; the catalogue, the user ids and the list of awaited
  // replies stay.
  delete m_controller;
  m_controller = nullptr;
  const char* address = param->GetParam("GatewayUrl");
  m_gateway->Init(this, address ? address : "");
  m_storeType = param->GetParamInt("StoreType");
  if (m_storeType == StoreType_AndroidThird) m_controller = AndroidThirdStoreController::create(param, this);
  else m_controller = NullStoreController::create(param, this);
  m_actions.clear();
  m_actions[StoreAction_TradeOrderResponse] = &StoreManager::HadnleResponseTradeOrder;
  return m_controller != nullptr;
}

void StoreManager::RegisterResultHandle(int handler) {
  // Registering the same handler again must not remove it, as it is still the one in use.
  if (m_resultHandler && m_resultHandler != handler)
    if (eng::ScriptEngineInterface* engine = scriptEngine()) engine->removeScriptHandler(m_resultHandler);
  m_resultHandler = handler;
}

void StoreManager::SetUserInfo(uint32_t server, uint32_t account, uint32_t user) {
  m_serverId = server;
  m_accountId = account;
  m_userId = user;
  if (m_controller) m_controller->SetUserInfo(server, account, user);
}

void StoreManager::AddProduct(int id, const char* text1, const char* text2, const char* text3, double price) {
  // The first entry for an id wins: adding id 7 at price 10 and then at 12 keeps 10.
  if (m_products.count(id)) return;
  tagStoreProduct& p = m_products[id];
  p.id = id;
  p.text1 = text1 ? text1 : "";
  p.text2 = text2 ? text2 : "";
  p.text3 = text3 ? text3 : "";
  p.price = price;
}

tagStoreProduct* StoreManager::GetStoreProduct(int id) {
  auto it = m_products.find(id);
  // Map nodes do not move, so the pointer stays valid when further products are added.
  return it == m_products.end() ? nullptr : &it->second;
}

Json::Value StoreManager::userRequest(int action) const {
  Json::Value request(Json::objectValue);
  request["action"] = action;
  request["Type"] = m_storeType;
  request["ServerID"] = m_serverId;
  request["AccountID"] = m_accountId;
  request["UserID"] = m_userId;
  return request;
}

bool StoreManager::RequestBuyProduct(int id) {
  tagStoreProduct* product = GetStoreProduct(id);
  if (!m_controller || !product) return false;
  if (usesGateway()) {
    Json::Value request = userRequest(StoreAction_CreateTradeOrder);
    request["Product"] = id;
    // Kept because the trade order's handler reads only a status and a trade number from the
    // reply.
    m_pendingProduct = id;
    send(request, StoreAction_CreateTradeOrder);
    return true;
  }
  m_controller->RequestBuyProduct(product);
  return true;
}

void StoreManager::RestoreUncompletedTransactions() {
  send(userRequest(StoreAction_RestoreTransactions), StoreAction_RestoreTransactions);
}

void StoreManager::send(const Json::Value& request, int action) {
  // Recorded only when the gateway took the request; an entry with no reply to come would shift
  // the pairing of the later ones.
  if (m_gateway->SendRequest(request)) m_sentActions.push_back(action);
}

void StoreManager::HandleAppUrl(const char* url) {
  if (m_controller) m_controller->HandleAppUrl(url);
}

StoreManager::ActionFunction StoreManager::getActionFunction(int action) const {
  auto it = m_actions.find(action);
  return it == m_actions.end() ? nullptr : it->second;
}

void StoreManager::OnResult(const Json::Value& reply) {
  int answered = -1;
  if (!m_sentActions.empty()) {
    answered = m_sentActions.front();
    m_sentActions.pop_front();
  }
  // Whatever answers a payment report leads to no second report: with a dead or confused
  // gateway that would post and call the script for ever.
  if (answered == StoreAction_ReportPaymentResult) {
    if (isGatewayError(reply)) Dov::XLogError("store: a payment report did not reach the gateway");
    return;
  }
  if (isGatewayError(reply)) {
    // For a gateway store this also sends a report: a trade order answered with GWR 1 gives state
    // 9, the report is queued as action 4, and its own reply ends the chain above.
    OnPaymentResult(TransactioResult_GWR, nullptr, nullptr);
    return;
  }
  // The reply's own action picks the handler: a request with action 0 is answered by action 1. A
  // missing action reads as 0, which has no handler, so the reply is ignored.
  const int action = static_cast<int>(jsonread::asInt(reply, "action").value_or(0));
  if (ActionFunction handler = getActionFunction(action)) (this->*handler)(action, reply);
}

void StoreManager::HadnleResponseTradeOrder(int, const Json::Value& reply) {
  // A missing status reads as -1 and so counts as a refusal.
  if (jsonread::asInt(reply, "status").value_or(-1) != 0) {
    OnPaymentResult(TransactioResult_GWR, nullptr, nullptr);
    return;
  }
  m_tradeNumber = jsonread::asString(reply, "tradeno").value_or("");
  tagStoreProduct* product = GetStoreProduct(m_pendingProduct);
  PEL_ASSERT(product != nullptr);
  if (m_controller && product) m_controller->RequestBuyProductWithTradeNumber(m_tradeNumber.c_str(), product);
}

void StoreManager::OnPaymentResult(int state, const char*, const char* tradeNumber) {
  if (state != TransactioResult_Success && usesGateway()) {
    Json::Value report(Json::objectValue);
    report["action"] = StoreAction_ReportPaymentResult;
    report["tradeno"] = tradeNumber ? tradeNumber : "";
    report["state"] = state;
    // Sent before the script runs, as its handler may release the store; the worker still carries
    // out a queued report.
    send(report, StoreAction_ReportPaymentResult);
  }
  // The script may release the store in its handler: nothing of this object is used after.
  if (m_resultHandler)
    if (eng::ScriptEngineInterface* engine = scriptEngine())
      engine->executeFunction<int, const char*>(m_resultHandler, state, tradeNumber ? tradeNumber : "nil");
}
