/*
 * Hands purchases to a payment backend behind one interface. The base methods accept a call and do
 * nothing, so a subclass needs to override only the step it pays in. The create functions return
 * an object only after Init succeeded, and the delegate is borrowed, so it must outlive the
 * controller's use of it.
 */
#include "PelStore/StoreController.h"
#include "PelStore/StoreManager.h"
#include "androidhost/HostCalls.h"

bool StoreController::Init(StoreParam*, StoreControllerDelegate* delegate) {
  m_delegate = delegate;
  return true;
}
bool StoreController::RequestBuyProductWithTradeNumber(const char*, tagStoreProduct*) { return true; }
bool StoreController::RequestBuyProduct(tagStoreProduct*) { return true; }
void StoreController::HandleAppUrl(const char*) {}
void StoreController::SetUserInfo(uint32_t, uint32_t, uint32_t) {}

AndroidThirdStoreController* AndroidThirdStoreController::create(StoreParam* param, StoreControllerDelegate* delegate) {
  return created(new AndroidThirdStoreController(), param, delegate);
}

// True means only that the SDK was asked; the outcome is not known here.
bool AndroidThirdStoreController::RequestBuyProduct(tagStoreProduct* product) {
  if (!product) return false;
  StoreManager* manager = StoreManager::shared();
  const int server = m_delegate ? static_cast<int>(m_delegate->GetServerID()) : 0;
  // Without a manager the user name is empty.
  paymentThirdSDKJNI(server, manager ? manager->getUserName() : "", product->text3.c_str(), product->text1.c_str(),
                     product->price);
  return true;
}

void AndroidThirdStoreController::HandleAppUrl(const char*) {}

NullStoreController* NullStoreController::create(StoreParam* param, StoreControllerDelegate* delegate) {
  return created(new NullStoreController(), param, delegate);
}

bool NullStoreController::RequestBuyProductWithTradeNumber(const char*, tagStoreProduct*) { return true; }
void NullStoreController::HandleAppUrl(const char*) {}
