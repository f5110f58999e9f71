// The store's controllers: how a purchase is paid once the store knows the product (and, for
// gateway stores, the trade number). The channel controller asks the host's payment SDK; the
// null controller pays nothing.
#pragma once
#include <cstdint>
#include <string>

class StoreParam;

struct tagStoreProduct {
  int id = 0;
  std::string text1;  // passed to the channel payment as its second text
  std::string text2;  // kept only
  std::string text3;  // passed to the channel payment as its first text
  double price = 0;
};

class StoreControllerDelegate {
public:
  virtual void OnPaymentResult(int state, const char* text, const char* tradeNumber) = 0;
  virtual uint32_t GetServerID() = 0;
  virtual uint32_t GetAccountID() = 0;
  virtual uint32_t GetUserID() = 0;

protected:
  ~StoreControllerDelegate() = default;
};

class StoreController {
public:
  virtual ~StoreController() = default;
  virtual bool Init(StoreParam* param, StoreControllerDelegate* delegate);
  virtual bool RequestBuyProductWithTradeNumber(const char* tradeNumber, tagStoreProduct* product);
  virtual bool RequestBuyProduct(tagStoreProduct* product);
  virtual void HandleAppUrl(const char* url);
  virtual void SetUserInfo(uint32_t server, uint32_t account, uint32_t user);

protected:
  // Runs Init; null (the object deleted) when it fails.
  template <class T>
  static T* created(T* controller, StoreParam* param, StoreControllerDelegate* delegate) {
    if (controller->Init(param, delegate)) return controller;
    delete controller;
    return nullptr;
  }
  StoreControllerDelegate* m_delegate = nullptr;
};

class AndroidThirdStoreController : public StoreController {
public:
  static AndroidThirdStoreController* create(StoreParam* param, StoreControllerDelegate* delegate);
  bool RequestBuyProduct(tagStoreProduct* product) override;
  void HandleAppUrl(const char* url) override;
};

class NullStoreController : public StoreController {
public:
  static NullStoreController* create(StoreParam* param, StoreControllerDelegate* delegate);
  bool RequestBuyProductWithTradeNumber(const char* tradeNumber, tagStoreProduct* product) override;
  void HandleAppUrl(const char* url) override;
};
