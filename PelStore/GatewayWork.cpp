/*
 * Moves JSON requests from the main thread to a detached worker and their replies back.
 * SendRequest starts the worker on first use, queues the request and posts a semaphore;
 * threadHandle takes requests in order, posts each over HTTP and queues the reply, which update
 * hands to the delegate. The two threads share only the Queue, whose deques and address have a
 * lock each, while m_pending tells how long update must stay scheduled.
 */
#include "PelStore/GatewayWork.h"
#include <semaphore.h>
#include <atomic>
#include <cerrno>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <json/writer.h>
#include "Network/DownloadTransfer.h"
#include "Network/HttpText.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "support/JsonRead.h"
#include "support/Log.h"

namespace {

// Compact JSON on one line, keys in byte order, ending with a line feed.
std::string compactText(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value) + "\n";
}

Json::Value* errorReply(int result, const Json::Value* action) {
  auto* reply = new Json::Value(Json::objectValue);
  (*reply)["GWR"] = result;
  if (action) (*reply)["action"] = *action;
  return reply;
}

}  // namespace

// The worker's state. The object and its worker each hold it; the last one frees it.
struct GatewayWork::Queue {
  std::mutex addressMutex;
  std::string address;
  bool semaphoreReady = false;
  sem_t semaphore;
  std::mutex requestMutex;
  std::deque<std::unique_ptr<Json::Value>> requests;
  std::mutex resultMutex;
  std::deque<std::unique_ptr<Json::Value>> results;
  std::atomic<bool> stop{false};

  ~Queue() {
    // Runs once the last holder lets go, so no thread can still be waiting on the semaphore.
    if (semaphoreReady) sem_destroy(&semaphore);
  }
};

GatewayWork::GatewayWork() : m_queue(std::make_shared<Queue>()) {}

GatewayWork::~GatewayWork() {
  eng::Director::shared()->getScheduler()->unscheduleUpdateForTarget(this);
  if (!m_workerStarted) return;
  // The stop flag before the wake, so the worker sees it once the queue is empty.
  m_queue->stop = true;
  // With two requests still unclaimed the semaphore now stands at three: two wakes take them, the
  // third finds the queue empty and ends the worker.
  sem_post(&m_queue->semaphore);
}

void GatewayWork::Init(GatewayWorkDelegate* delegate, const char* address) {
  m_delegate = delegate;
  std::lock_guard<std::mutex> lock(m_queue->addressMutex);
  m_queue->address = address ? address : "";
}

bool GatewayWork::SendRequest(const Json::Value& request) { return SendRequest(new Json::Value(request)); }

bool GatewayWork::startWorker() {
  if (m_workerStarted) return true;
  Queue& queue = *m_queue;
  // A failed thread start leaves the semaphore ready, so a later send must not initialise it
  // again.
  if (!queue.semaphoreReady) {
    if (sem_init(&queue.semaphore, 0, 0) != 0) return false;
    queue.semaphoreReady = true;
  }
  download::initCurlOnce();  // on the main thread, as libcurl asks
  try {
    // The lambda holds its own reference to the queue, which keeps it alive after this object is
    // destroyed.
    std::thread([queue = m_queue] { threadHandle(queue); }).detach();
  } catch (const std::system_error&) {
    return false;
  }
  m_workerStarted = true;
  return true;
}

bool GatewayWork::SendRequest(Json::Value* request) {
  // Takes ownership at once, so the request is freed on the failing paths too.
  std::unique_ptr<Json::Value> owned(request);
  if (!owned || !startWorker()) return false;
  if (m_pending == 0) eng::Director::shared()->getScheduler()->scheduleUpdateForTarget(this, 0, false);
  ++m_pending;
  {
    std::lock_guard<std::mutex> lock(m_queue->requestMutex);
    m_queue->requests.push_back(std::move(owned));
  }
  sem_post(&m_queue->semaphore);
  return true;
}

void GatewayWork::threadHandle(const std::shared_ptr<Queue>& shared) {
  Queue& queue = *shared;
  for (;;) {
    if (sem_wait(&queue.semaphore) != 0) {
      if (errno == EINTR) continue;
      break;
    }
    std::unique_ptr<Json::Value> request;
    {
      std::lock_guard<std::mutex> lock(queue.requestMutex);
      if (queue.requests.empty()) {
        if (queue.stop) break;  // everything sent before the stop has been carried out
        continue;
      }
      request = std::move(queue.requests.front());
      queue.requests.pop_front();
    }
    // The request lock is already free here, so the main thread can go on queueing during a slow
    // transfer.
    std::unique_ptr<Json::Value> reply(handleRequest(queue, *request));
    std::lock_guard<std::mutex> lock(queue.resultMutex);
    queue.results.push_back(std::move(reply));
  }
}

Json::Value* GatewayWork::handleRequest(Queue& queue, const Json::Value& request) {
  const std::string text = compactText(request);
  const Json::Value* action = jsonread::member(request, "action");
  if (text.empty() || text == "\n") return errorReply(GatewayResult_EmptyRequest, action);
  httptext::Request http;
  {
    // The address is read when the request is carried out, so a later Init also applies to
    // requests still queued.
    std::lock_guard<std::mutex> lock(queue.addressMutex);
    http.url = queue.address;
  }
  http.post = true;
  http.body = text;
  http.maxReplyBytes = kMaxReplyBytes;
  httptext::Reply got = httptext::perform(http);
  // Tested before the transfer flag, so an oversized reply is reported as 3 and not as 1.
  if (got.tooLarge) return errorReply(GatewayResult_BadResponse, nullptr);
  if (!got.transferred) return errorReply(GatewayResult_NetworkError, action);
  return parseReply(got.body);
}

Json::Value* GatewayWork::parseReply(const std::string& body) {
  auto reply = std::make_unique<Json::Value>();
  // A body of 262144 bytes still passes the size test; one byte more gives GWR 3.
  if (body.empty() || body.size() > kMaxReplyBytes || !jsonread::parse(body, *reply))
    return errorReply(GatewayResult_BadResponse, nullptr);
  return reply.release();
}

Json::Value* GatewayWork::nextResult() {
  std::lock_guard<std::mutex> lock(m_queue->resultMutex);
  if (m_queue->results.empty()) return nullptr;
  Json::Value* reply = m_queue->results.front().release();
  m_queue->results.pop_front();
  return reply;
}

void GatewayWork::update(float) {
  std::unique_ptr<Json::Value> reply(nextResult());
  if (!reply) return;
  eng::Retained hold(this);  // the delegate may release the store that owns this object
  if (m_delegate) m_delegate->OnResult(*reply);
  // Counted down after the callback: if the delegate sends from OnResult with one pending, the
  // count goes 1, 2, 1 and the updates go on without being scheduled twice.
  if (--m_pending <= 0) {
    m_pending = 0;
    eng::Director::shared()->getScheduler()->unscheduleUpdateForTarget(this);
  }
}
