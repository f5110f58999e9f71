/*
 * Turns a fetched JSON body into a control event. GetUrlText transfers only when forced or when no
 * body is kept, then passes the body through ContentOf and fires the result, so a reused body
 * fires the event again.
 */
#include "PelStore/CHttpTextHelp.h"
#include "Network/HttpText.h"
#include "support/JsonRead.h"
#include "support/Log.h"

CHttpTextHelp* CHttpTextHelp::create(const char* url, int timeoutSeconds) {
  auto* help = new CHttpTextHelp();
  if (!help->init()) {
    delete help;
    return nullptr;
  }
  help->setUrl(url);
  help->setTimeOut(timeoutSeconds);
  return eng::autoreleased(help);
}

CHttpTextHelp::~CHttpTextHelp() = default;

bool CHttpTextHelp::GetUrlText(bool force) {
  if (m_url.empty()) return false;
  if (force || m_body.empty()) {
    m_body.clear();
    httptext::Request request;
    request.url = m_url;
    // Zero or a negative timeout falls back to 30 seconds.
    request.connectTimeoutSeconds = m_timeout > 0 ? m_timeout : 30;
    request.maxReplyBytes = kMaxBodyBytes;
    httptext::Reply reply = httptext::perform(request);
    if (!reply.transferred || reply.status != 200) {
      Dov::XLogError("text fetch failed (HTTP %ld)", reply.status);
      return false;
    }
    m_body = std::move(reply.body);
  }
  const std::optional<std::string> content = ContentOf(m_body);
  if (!content) {
    // A body that cannot be delivered is not kept: the next call fetches again.
    m_body.clear();
    return false;
  }
  // The text is a local copy, so the pointer stays valid for the whole call even if a handler
  // forces a new fetch.
  fireControlEvent<const char*>(HttpEvent_GetText, content->c_str());
  return true;
}

std::optional<std::string> CHttpTextHelp::ContentOf(const std::string& body) {
  Json::Value root;
  if (!jsonread::parse(body, root)) return std::nullopt;
  return jsonread::asString(root, "content");
}
