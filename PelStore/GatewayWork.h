// Carries the store's JSON messages to the payment gateway and brings the replies back without
// blocking frames: requests are posted on one worker thread per gateway object, replies are
// handed to the delegate on the main thread, one per frame. Every request yields exactly one
// reply: the server's, or a local one marked "GWR" (1 transfer failed, 2 empty request,
// 3 reply not JSON or too large). The worker owns its queue: when the object is destroyed it
// still carries out every request sent (a payment report is data the gateway must get), then
// ends by itself; the destroying frame does not wait for it, and replies nobody can take any
// more are dropped.
#pragma once
#include <json/value.h>
#include <memory>
#include <string>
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
  // Only the delegate; the address stays for the requests still queued.
  void setDelegate(GatewayWorkDelegate* delegate) { m_delegate = delegate; }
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
  struct Queue;
  bool startWorker();
  static void threadHandle(const std::shared_ptr<Queue>& queue);
  static Json::Value* handleRequest(Queue& queue, const Json::Value& request);

  GatewayWorkDelegate* m_delegate = nullptr;
  std::shared_ptr<Queue> m_queue;  // shared with the worker, which may outlive this object
  bool m_workerStarted = false;
  int m_pending = 0;  // main thread only
};
