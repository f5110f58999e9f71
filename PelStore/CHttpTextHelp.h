// Fetches one short text for a script: a small JSON document whose "content" text is fired as
// the control's event 0, so the script handler registered on the control receives it. The body
// is kept and reused until a forced fetch; every failure empties it. The fetch blocks the
// calling (main) thread for the transfer, as short notices are fetched rarely.
#pragma once
#include <optional>
#include <string>
#include "GameUI/ZorControl.h"

enum HttpEvent {
  HttpEvent_GetText = 0,
};

class CHttpTextHelp : public CZorControl {
public:
  static CHttpTextHelp* create(const char* url, int timeoutSeconds = 30);
  ~CHttpTextHelp() override;

  void setUrl(const char* url) { m_url = url ? url : ""; }
  void setTimeOut(int seconds) { m_timeout = seconds; }
  bool GetUrlText(bool force = false);

  const std::string& body() const { return m_body; }
  // The "content" text of a fetched document, or nothing when the body is not such a document.
  static std::optional<std::string> ContentOf(const std::string& body);
  static constexpr size_t kMaxBodyBytes = 256 * 1024;

private:
  std::string m_url;
  int m_timeout = 30;
  std::string m_body;
};
