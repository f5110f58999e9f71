// A general queue of HTTP file downloads: requests are queued on the owner's thread, one
// worker carries them out in order, and each call of updateDownTick hands at most one result
// to OnDownloadResult. Each queue has its own worker, stopped and joined when it goes.
#pragma once
#include <curl/curl.h>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "Network/DownloadTransfer.h"
#include "Network/DownloadWorker.h"

enum emDownLoadRet {
  DownLoadRet_Succeeded = 0,
  DownLoadRet_Failed = 1,
};

// The file writer of a queued download (same as the resource update's).
class CDownloadFileStream : public DownloadFileStream {
public:
  CDownloadFileStream() : DownloadFileStream("writeData", 353) {}
};

class CDownloads {
public:
  struct AsyncDownloadNode {
    unsigned long long key;
    std::string address;
    std::string target;
  };
  struct DownloadInfo {
    AsyncDownloadNode request;
    bool failed;
  };

  // Connect time-out and stall time (seconds) of every transfer of the queue; the low-speed
  // limit itself is the library's (DownloadLowSpeedLimit).
  static long m_timeoutForConnect;
  static long m_timeoutForRead;

  CDownloads();
  virtual ~CDownloads();
  virtual void OnDownloadResult(unsigned long long key, const char* address, emDownLoadRet result);

  // False when the worker cannot be started.
  bool DownLoadFile(unsigned long long key, const char* address, const char* target);
  void updateDownTick();
  bool InitDownloadThread();
  // Stops the worker: queued requests are dropped (never reported), the running one gives up.
  void ShutDownloadThread();
  unsigned outstanding() const { return m_outstanding; }

  // The transfer's own settings on a handle: the error-text buffer (CURL_ERROR_SIZE bytes,
  // cleared) and the connect time-out. False without a handle or when an option is refused.
  static bool configureCURL(CURL* curl, char* errorText);
  // True when the handle exists; sets no headers.
  static bool writeHeadCURL(CURL* curl, curl_slist* headers);
  // Appends the line to the list and makes the list the request's headers; the caller frees
  // the list (curl_slist_free_all) after the transfer. False when either step fails.
  static bool writeHeadCURL(CURL* curl, curl_slist*& headers, const char* line);

protected:
  std::unique_ptr<AsyncDownloadNode> nextNode();
  DownloadInfo* nextInfo();
  static CDownloadFileStream* Allocetion() { return new CDownloadFileStream; }

private:
  // The worker's job: every queued request, oldest first, until the queue is empty or the
  // worker is told to stop.
  void threadDownload(const std::atomic<bool>& stopping);
  void handleDownloads(const AsyncDownloadNode& request, const std::atomic<bool>& stopping);

  bool m_bStarted = false;
  std::mutex m_requestMutex;
  std::deque<AsyncDownloadNode> m_requests;
  std::mutex m_resultMutex;
  std::deque<DownloadInfo*> m_results;
  unsigned m_outstanding = 0;
  // Last: destroyed (and joined) before the queues it fills.
  download::DownloadWorker m_worker;
};
