#include "PelStore/GatewayWork.h"
#include <cerrno>
#include <json/reader.h>
#include <json/writer.h>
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

GatewayWork::GatewayWork() = default;

GatewayWork::~GatewayWork() {
  eng::Director::shared()->getScheduler()->unscheduleUpdateForTarget(this);
  if (m_semaphoreReady) {
    m_stop = true;
    sem_post(&m_semaphore);
    if (m_worker.joinable()) m_worker.join();
    sem_destroy(&m_semaphore);
  }
}

void GatewayWork::Init(GatewayWorkDelegate* delegate, const char* address) {
  m_delegate = delegate;
  std::lock_guard<std::mutex> lock(m_addressMutex);
  m_address = address ? address : "";
}

bool GatewayWork::SendRequest(const Json::Value& request) { return SendRequest(new Json::Value(request)); }

bool GatewayWork::startWorker() {
  if (m_semaphoreReady) return true;
  if (sem_init(&m_semaphore, 0, 0) != 0) return false;
  m_semaphoreReady = true;
  m_worker = std::thread([this] { threadHandle(); });
  return true;
}

bool GatewayWork::SendRequest(Json::Value* request) {
  std::unique_ptr<Json::Value> owned(request);
  if (!owned || !startWorker()) return false;
  if (m_pending == 0) eng::Director::shared()->getScheduler()->scheduleUpdateForTarget(this, 0, false);
  ++m_pending;
  {
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_requests.push_back(std::move(owned));
  }
  sem_post(&m_semaphore);
  return true;
}

void GatewayWork::threadHandle() {
  for (;;) {
    if (sem_wait(&m_semaphore) != 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (m_stop) break;  // what is still queued is dropped, not sent
    std::unique_ptr<Json::Value> request;
    {
      std::lock_guard<std::mutex> lock(m_requestMutex);
      if (m_requests.empty()) continue;
      request = std::move(m_requests.front());
      m_requests.pop_front();
    }
    std::unique_ptr<Json::Value> reply(handleRequest(*request));
    std::lock_guard<std::mutex> lock(m_resultMutex);
    m_results.push_back(std::move(reply));
  }
}

Json::Value* GatewayWork::handleRequest(const Json::Value& request) {
  const std::string text = compactText(request);
  const Json::Value* action = jsonread::member(request, "action");
  if (text.empty() || text == "\n") return errorReply(GatewayResult_EmptyRequest, action);
  httptext::Request http;
  {
    std::lock_guard<std::mutex> lock(m_addressMutex);
    http.url = m_address;
  }
  http.post = true;
  http.body = text;
  http.maxReplyBytes = kMaxReplyBytes;
  http.stopping = &m_stop;
  httptext::Reply got = httptext::perform(http);
  if (got.tooLarge) return errorReply(GatewayResult_BadResponse, nullptr);
  if (!got.transferred) return errorReply(GatewayResult_NetworkError, action);
  return parseReply(got.body);
}

Json::Value* GatewayWork::parseReply(const std::string& body) {
  auto reply = std::make_unique<Json::Value>();
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  if (body.empty() || body.size() > kMaxReplyBytes ||
      !reader->parse(body.data(), body.data() + body.size(), reply.get(), &errors))
    return errorReply(GatewayResult_BadResponse, nullptr);
  return reply.release();
}

Json::Value* GatewayWork::nextResult() {
  std::lock_guard<std::mutex> lock(m_resultMutex);
  if (m_results.empty()) return nullptr;
  Json::Value* reply = m_results.front().release();
  m_results.pop_front();
  return reply;
}

void GatewayWork::update(float) {
  std::unique_ptr<Json::Value> reply(nextResult());
  if (!reply) return;
  eng::Retained hold(this);  // the delegate may release the store that owns this object
  if (m_delegate) m_delegate->OnResult(*reply);
  if (--m_pending <= 0) {
    m_pending = 0;
    eng::Director::shared()->getScheduler()->unscheduleUpdateForTarget(this);
  }
}
