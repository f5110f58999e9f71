// One HTTP(S) request whose reply body is kept in memory: the gateway's JSON posts, the text
// fetcher's GET, the version check and the advertising ping. TLS verification stays on; the
// body is capped and the transfer has the library's low-speed limit (DownloadLowSpeedLimit and
// DownloadLowSpeedTime), so a hostile or broken server can make the client hold neither an
// endless reply nor a transfer that stalls.
#pragma once
#include <atomic>
#include <cstddef>
#include <string>

namespace httptext {

struct Request {
  std::string url;
  bool post = false;
  std::string body;               // sent with a POST
  long connectTimeoutSeconds = 30;
  size_t maxReplyBytes = 1 << 20;
  const std::atomic<bool>* stopping = nullptr;  // aborts the transfer when it turns true
};

struct Reply {
  bool transferred = false;  // the transfer completed (any HTTP status)
  bool tooLarge = false;     // the body passed maxReplyBytes; the transfer was cut
  long status = 0;
  std::string body;          // what arrived, also after a failure
};

Reply perform(const Request& request);

}  // namespace httptext
