// Carries the store's JSON messages to the payment gateway and brings the replies back without
// blocking frames: requests are posted on one worker thread per gateway object, replies are
// handed to the delegate on the main thread, one per frame. Every request yields exactly one
// reply: the server's, or a local one marked "GWR" (1 transfer failed, 2 empty request,
// 3 reply not JSON or too large). Destroying the object stops and joins its worker; replies not
// yet delivered are dropped.
#pragma once
#include <semaphore.h>
#include <json/value.h>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include "engine/Object.h"

enum GatewayResult {
  GatewayResult_NetworkError = 1,
  GatewayResult_EmptyRequest = 2,
  GatewayResult_BadResponse = 3,
};

class GatewayWorkDelegate {
public:
  virtual void OnResult(const Json::Value& reply) = 0;

protected:
  ~GatewayWorkDelegate() = default;
};

class GatewayWork : public eng::Object {
public:
  GatewayWork();
  ~GatewayWork() override;

  void Init(GatewayWorkDelegate* delegate, const char* address);
  // Sends a copy of the value; false when the worker could not be started (nothing queued).
  bool SendRequest(const Json::Value& request);
  bool SendRequest(Json::Value* request);
  // One reply from the result queue (the caller owns it), or null.
  Json::Value* nextResult();
  void update(float dt) override;

  int pendingCount() const { return m_pending; }
  // Bytes a reply may have.
  static constexpr size_t kMaxReplyBytes = 256 * 1024;
  // The reply a body stands for (the caller owns it): the server's JSON, or a local
  // bad-response reply.
  static Json::Value* parseReply(const std::string& body);

private:
  bool startWorker();
  void threadHandle();
  Json::Value* handleRequest(const Json::Value& request);

  GatewayWorkDelegate* m_delegate = nullptr;
  std::mutex m_addressMutex;
  std::string m_address;
  bool m_semaphoreReady = false;
  sem_t m_semaphore;
  std::mutex m_requestMutex;
  std::deque<std::unique_ptr<Json::Value>> m_requests;
  std::mutex m_resultMutex;
  std::deque<std::unique_ptr<Json::Value>> m_results;
  std::thread m_worker;
  std::atomic<bool> m_stop{false};
  int m_pending = 0;  // main thread only
};
