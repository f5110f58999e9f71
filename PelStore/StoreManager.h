// The store: the scripts configure it (gateway address, store type, the player's ids and name,
// the catalogue), ask it to buy a product and hear every payment outcome through one script
// callback. Store type 5 pays through the host's channel SDK; types 2 and 3 first ask the
// payment gateway for a trade order. Main thread only (the host's payment answers arrive on
// the thread that runs the engine).
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include "PelStore/GatewayWork.h"
#include "PelStore/StoreController.h"

enum StoreType {
  StoreType_AppleStore = 1,
  StoreType_Quenta = 2,
  StoreType_Tarvo = 3,
  StoreType_Null = 4,
  StoreType_AndroidThird = 5,
};

enum TransactioResult {
  TransactioResult_Success = 0,
  TransactioResult_Unknown = 1,
  TransactioResult_ClientInvalid = 2,
  TransactioResult_PaymentCancelled = 3,
  TransactioResult_PaymentInvalid = 4,
  TransactioResult_PaymentNotAllowed = 5,
  TransactioResult_ProductInvalid = 6,
  TransactioResult_VerifyFail = 8,
  TransactioResult_GWR = 9,
  TransactioResult_ChannelSuccess = 10,
};

enum StoreAction {
  StoreAction_CreateTradeOrder = 0,
  StoreAction_TradeOrderResponse = 1,
  StoreAction_RestoreTransactions = 2,
  StoreAction_ReportPaymentResult = 4,
};

class StoreParam;

class StoreManager : public GatewayWorkDelegate, public StoreControllerDelegate {
public:
  using ActionFunction = void (StoreManager::*)(int action, const Json::Value& reply);

  static StoreManager* create();
  static StoreManager* shared();
  static void release();

  bool Startup(StoreParam* param);
  void RegisterResultHandle(int handler);
  void SetUserInfo(uint32_t server, uint32_t account, uint32_t user);
  void setUserName(const char* name) { m_userName = name ? name : ""; }
  const char* getUserName() const { return m_userName.c_str(); }
  void AddProduct(int id, const char* text1, const char* text2, const char* text3, double price);
  tagStoreProduct* GetStoreProduct(int id);
  bool RequestBuyProduct(int id);
  void RestoreUncompletedTransactions();
  void HandleAppUrl(const char* url);

  void OnResult(const Json::Value& reply) override;
  virtual uint32_t GetServerID() override { return m_serverId; }
  virtual uint32_t GetAccountID() override { return m_accountId; }
  virtual uint32_t GetUserID() override { return m_userId; }
  void OnPaymentResult(int state, const char* text, const char* tradeNumber) override;

  ActionFunction getActionFunction(int action) const;
  void HadnleResponseTradeOrder(int action, const Json::Value& reply);

  int getStoreType() const { return m_storeType; }
  GatewayWork* gateway() const { return m_gateway; }

private:
  StoreManager();
  virtual ~StoreManager();
  bool usesGateway() const { return m_storeType == StoreType_Quenta || m_storeType == StoreType_Tarvo; }
  Json::Value userRequest(int action) const;
  void send(const Json::Value& request, int action);

  int m_storeType = 0;
  uint32_t m_serverId = 0;
  uint32_t m_accountId;
  uint32_t m_userId;
  std::string m_userName;
  StoreController* m_controller = nullptr;
  std::map<int, tagStoreProduct> m_products;
  GatewayWork* m_gateway;
  int m_pendingProduct = 0;
  std::string m_tradeNumber;
  std::map<int, ActionFunction> m_actions;
  int m_resultHandler = 0;
  // The actions of the requests whose replies are still to come, oldest first: the gateway
  // answers in order, and an error reply does not always say what it answers.
  std::deque<int> m_sentActions;
};
