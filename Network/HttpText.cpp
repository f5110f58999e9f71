/*
 * Performs one request synchronously and collects the answer in a Reply. perform takes a handle
 * from openHandle, and writeBody appends each chunk through a Sink until the limit would be
 * passed. Failures come back as fields of the Reply, so a caller has to check transferred and
 * status.
 */
#include "Network/HttpText.h"
#include <curl/curl.h>
#include "Network/DownloadTransfer.h"

namespace httptext {

namespace {

struct Sink {
  Reply* reply;
  size_t limit;
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t bytes = size * count;
  // A chunk that would pass the limit is refused whole: with a limit of 1000, 900 bytes held and
  // 200 arriving, the body stays at 900.
  if (sink->reply->body.size() + bytes > sink->limit) {
    sink->reply->tooLarge = true;
    return 0;  // cuts the transfer
  }
  sink->reply->body.append(data, bytes);
  return bytes;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* stopping = static_cast<const std::atomic<bool>*>(user);
  return stopping && stopping->load() ? 1 : 0;
}

}  // namespace

Reply perform(const Request& request) {
  Reply reply;
  download::TransferSettings settings = download::TransferSettings::fromClientSettings();
  settings.connectTimeoutSeconds = request.connectTimeoutSeconds;
  CURL* curl = download::openHandle(request.url, settings);
  if (!curl) return reply;
  Sink sink{&reply, request.maxReplyBytes};
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &writeBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  if (request.stopping) {
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.stopping));
  }
  if (request.post) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl does not copy this data; request must stay unchanged until the perform returns.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  reply.transferred = curl_easy_perform(curl) == CURLE_OK;
  // Read even after a failed transfer, so a reply cut for its size can still carry its status.
  if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status) != CURLE_OK) reply.status = 0;
  curl_easy_cleanup(curl);
  return reply;
}

}  // namespace httptext
