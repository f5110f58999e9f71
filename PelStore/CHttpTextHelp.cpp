#include "PelStore/CHttpTextHelp.h"
#include <json/reader.h>
#include <memory>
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
    request.connectTimeoutSeconds = m_timeout > 0 ? m_timeout : 30;
    request.maxReplyBytes = kMaxBodyBytes;
    httptext::Reply reply = httptext::perform(request);
    if (!reply.transferred || reply.status != 200) {
      Dov::XLogError("text fetch failed (HTTP %ld)", reply.status);
      return false;
    }
    m_body = std::move(reply.body);
  }
  Json::Value root;
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  std::optional<std::string> content;
  if (reader->parse(m_body.data(), m_body.data() + m_body.size(), &root, &errors))
    content = jsonread::asString(root, "content");
  if (!content) {
    // A body that cannot be delivered is not kept: the next call fetches again.
    m_body.clear();
    return false;
  }
  fireControlEvent<const char*>(HttpEvent_GetText, content->c_str());
  return true;
}
