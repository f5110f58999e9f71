#include "Network/Downloads.h"

long CDownloads::m_timeoutForConnect = 30;
long CDownloads::m_timeoutForRead = 60;

CDownloads::CDownloads() { download::initCurlOnce(); }

CDownloads::~CDownloads() {
  m_worker.stop();
  // Results never handed out; requests still queued were dropped with the worker's jobs.
  for (DownloadInfo* info : m_results) delete info;
}

void CDownloads::OnDownloadResult(unsigned long long, const char*, emDownLoadRet) {}

bool CDownloads::InitDownloadThread() {
  m_bStarted = true;
  return true;
}

void CDownloads::ShutDownloadThread() {
  m_worker.stop();
  m_bStarted = false;
}

bool CDownloads::DownLoadFile(unsigned long long key, const char* address, const char* target) {
  if (!m_bStarted) InitDownloadThread();
  const AsyncDownloadNode request{key, address ? address : "", target ? target : ""};
  const bool queued =
      m_worker.post([this, request](const std::atomic<bool>& stopping) { handleDownloads(request, stopping); });
  if (queued) ++m_outstanding;
  return queued;
}

void CDownloads::handleDownloads(const AsyncDownloadNode& request, const std::atomic<bool>& stopping) {
  bool failed = true;
  CDownloadFileStream* writer = Allocetion();
  if (writer && writer->Init(request.target.c_str())) {
    download::TransferSettings settings;
    settings.connectTimeoutSeconds = m_timeoutForConnect;
    settings.lowSpeedSeconds = m_timeoutForRead;
    settings.followRedirects = true;
    failed = download::transfer(request.address, *writer, settings, nullptr, &stopping) != download::Transfer_Ok;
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
  OnDownloadResult(info->request.key, info->request.address.c_str(),
                   info->failed ? DownLoadRet_Failed : DownLoadRet_Succeeded);
  delete info;
  if (m_outstanding) --m_outstanding;
}
