/*
 * Passes downloads to a worker and their results back through two queues, each with its own mutex.
 * DownLoadFile adds a request and posts a job; the job runs transfers and stores a DownloadInfo
 * for each, which updateDownTick later delivers on the thread that calls it. m_outstanding has no
 * lock, so DownLoadFile and updateDownTick belong on the same thread.
 */
#include "Network/Downloads.h"

#include <algorithm>

long CDownloads::m_timeoutForConnect = 30;
long CDownloads::m_timeoutForRead = download::kStallSeconds;

CDownloads::CDownloads() { download::initCurlOnce(); }

CDownloads::~CDownloads() {
  // The worker fills m_results, so it must be joined before the loop walks and frees them.
  m_worker.stop();
  // Results never handed out; requests still queued are dropped with the queue.
  for (DownloadInfo* info : m_results) delete info;
}

void CDownloads::OnDownloadResult(unsigned long long, const char*, emDownLoadRet) {}

bool CDownloads::InitDownloadThread() {
  m_bStarted = true;
  return true;
}

void CDownloads::ShutDownloadThread() {
  m_worker.stop();
  std::lock_guard<std::mutex> lock(m_requestMutex);
  m_requests.clear();
  m_bStarted = false;
}

bool CDownloads::DownLoadFile(unsigned long long key, const char* address, const char* target) {
  if (!m_bStarted) InitDownloadThread();
  {
    std::lock_guard<std::mutex> lock(m_requestMutex);
    // The request goes in before the job is posted, because a running worker may look for it at
    // once.
    m_requests.push_back(AsyncDownloadNode{key, address ? address : "", target ? target : ""});
  }
  if (!m_worker.post([this](const std::atomic<bool>& stopping) { threadDownload(stopping); })) {
    std::lock_guard<std::mutex> lock(m_requestMutex);
    // If the thread could not start, nothing has taken the request, so the last entry is still
    // this one.
    m_requests.pop_back();
    return false;
  }
  ++m_outstanding;
  return true;
}

std::unique_ptr<CDownloads::AsyncDownloadNode> CDownloads::nextNode() {
  std::lock_guard<std::mutex> lock(m_requestMutex);
  if (m_requests.empty()) return nullptr;
  auto node = std::make_unique<AsyncDownloadNode>(std::move(m_requests.front()));
  m_requests.pop_front();
  return node;
}

// One job may serve several requests: with three queued, the first job can handle all three and
// the other two find the queue empty and return.
void CDownloads::threadDownload(const std::atomic<bool>& stopping) {
  while (!stopping) {
    std::unique_ptr<AsyncDownloadNode> request = nextNode();
    if (!request) return;
    handleDownloads(*request, stopping);
  }
}

bool CDownloads::configureCURL(CURL* curl, char* errorText) {
  if (!curl || !errorText) return false;
  std::fill_n(errorText, CURL_ERROR_SIZE, '\0');
  return curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText) == CURLE_OK &&
         curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, m_timeoutForConnect) == CURLE_OK;
}

bool CDownloads::writeHeadCURL(CURL* curl, curl_slist*) { return curl != nullptr; }

bool CDownloads::writeHeadCURL(CURL* curl, curl_slist*& headers, const char* line) {
  if (!curl || !line) return false;
  // On failure curl_slist_append returns null and leaves the old list intact, so headers is
  // overwritten only after the check and the caller can still free it.
  curl_slist* longer = curl_slist_append(headers, line);
  if (!longer) return false;
  headers = longer;
  return curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers) == CURLE_OK;
}

void CDownloads::handleDownloads(const AsyncDownloadNode& request, const std::atomic<bool>& stopping) {
  // Starts as failed so that a writer that cannot open its file still yields a result.
  bool failed = true;
  CDownloadFileStream* writer = Allocetion();
  if (writer && writer->Init(request.target.c_str())) {
    download::TransferSettings settings = download::TransferSettings::fromClientSettings();
    // Replaces the stall time from the client settings; configureCURL likewise replaces the
    // connect time-out, as it runs after openHandle.
    settings.lowSpeedSeconds = m_timeoutForRead;
    settings.followRedirects = true;
    auto configure = [](CURL* curl, char* errorText) {
      return configureCURL(curl, errorText) && writeHeadCURL(curl, nullptr);
    };
    failed = download::transfer(request.address, *writer, settings, nullptr, &stopping, configure) !=
             download::Transfer_Ok;
  }
  if (writer) writer->release();
  std::lock_guard<std::mutex> lock(m_resultMutex);
  m_results.push_back(new DownloadInfo{request, failed});
}

CDownloads::DownloadInfo* CDownloads::nextInfo() {
  std::lock_guard<std::mutex> lock(m_resultMutex);
  if (m_results.empty()) return nullptr;
  DownloadInfo* info = m_results.front();
  m_results.pop_front();
  return info;
}

void CDownloads::updateDownTick() {
  DownloadInfo* info = nextInfo();
  if (!info) return;
  // The address belongs to info, so the pointer is valid only during this call.
  OnDownloadResult(info->request.key, info->request.address.c_str(),
                   info->failed ? DownLoadRet_Failed : DownLoadRet_Succeeded);
  delete info;
  if (m_outstanding) --m_outstanding;
}
