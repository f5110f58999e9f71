// One HTTP(S) request whose reply body is kept in memory: the gateway's JSON posts, the text
// fetcher's GET and the version check. TLS verification stays on; the body is capped, so a
// hostile or broken server cannot make the client hold an endless reply.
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
