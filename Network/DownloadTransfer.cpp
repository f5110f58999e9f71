/*
 * Carries one download from address to finished file on top of libcurl. transfer opens a handle,
 * gives libcurl callbacks that share a CallbackState, and blocks in curl_easy_perform while
 * writeData fills the temporary file. A callback signals trouble only through its return value,
 * which makes libcurl give up, so the outcome is judged in one place after the perform. The writer
 * must have been through Init first, and transfer calls Finish on each of its paths.
 */
#include "Network/DownloadTransfer.h"

#include <curl/curl.h>

#include <mutex>

#include "config/ClientSettings.h"
#include "support/Assert.h"
#include "support/File.h"
#include "support/FileSystem.h"
#include "support/Log.h"

namespace download {

TransferSettings TransferSettings::fromClientSettings() {
  TransferSettings s;
  s.connectTimeoutSeconds = config::ClientSettings::getInt(config::kDownloadConnectTimeout, 30);
  s.lowSpeedBytesPerSecond = config::ClientSettings::getInt(config::kDownloadLowSpeedLimit, kLowSpeedBytesPerSecond);
  s.lowSpeedSeconds = config::ClientSettings::getInt(config::kDownloadLowSpeedTime, kStallSeconds);
  return s;
}

CURL* openHandle(const std::string& address, const TransferSettings& settings) {
  initCurlOnce();
  CURL* curl = curl_easy_init();
  if (!curl) return nullptr;
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // With redirects off a 3xx answer is the final one, and the 2xx test in transfer then fails it.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, settings.followRedirects ? 1L : 0L);
  // Without this libcurl may use signals for its time-outs, which does not work reliably in a
  // program with several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, settings.connectTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, settings.lowSpeedBytesPerSecond);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, settings.lowSpeedSeconds);
  return curl;
}

// call_once makes concurrent first callers wait until the set-up has finished, so openHandle can
// call this for each handle.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace download

DownloadFileStream::DownloadFileStream(const char* reportFunction, int noFileLine)
    : m_function(reportFunction), m_noFileLine(noFileLine) {}

DownloadFileStream::~DownloadFileStream() { Finish(false); }

bool DownloadFileStream::Init(const char* target) {
  m_target = target ? target : "";
  m_temp = m_target + ".part";
  m_file = File::create(m_temp.c_str(), File::OpenMode_Write, 0x8000);
  return m_file != nullptr;
}

unsigned DownloadFileStream::writeData(const void* data, size_t size, size_t count) {
  PEL_ASSERT_AT(m_file != nullptr, m_function, m_noFileLine);
  if (!m_file) return 0;
  const size_t bytes = size * count;
  if (bytes == 0) return 0;
  // After one short write nothing more is written, so no later bytes land behind a gap.
  if (m_writeFailed) return 0;
  const unsigned written = m_file->FileWrite(data, static_cast<unsigned>(bytes));
  if (written != bytes) {
    m_writeFailed = true;
    Dov::XLogError("download: cannot write %s (disk full?)", m_temp.c_str());
  }
  // libcurl compares this with the bytes it handed over: if 4096 of 16384 bytes were written, the
  // mismatch ends the transfer with a write error.
  return written;
}

bool DownloadFileStream::Finish(bool success) {
  // A null m_file marks the stream as finished, so the destructor's Finish after a completed
  // transfer does nothing.
  if (!m_file) return false;
  // The file is closed before the validator and the replace reach it by path; a failed close
  // counts as a failed write.
  const bool closed = m_file->Close();
  m_file->release();
  m_file = nullptr;
  if (!closed) {
    if (!m_writeFailed) Dov::XLogError("download: cannot write %s (disk full?)", m_temp.c_str());
    m_writeFailed = true;
  }
  // The order of the tests keeps the validator away from a body that has already failed. A refusal
  // leaves m_writeFailed as it was, so it is not reported as a disk failure.
  if (!success || !closed || (m_validator && !m_validator(m_temp))) {
    FileSystem::RemoveFile(m_temp.c_str());
    return false;
  }
  if (FileSystem::ReplaceFile(m_temp.c_str(), m_target.c_str())) return true;
  Dov::XLogError("download: cannot replace %s", m_target.c_str());
  m_writeFailed = true;
  return false;
}

namespace download {
namespace {

struct CallbackState {
  DownloadFileStream* writer;
  CURL* curl;
  const ProgressFn* progress;
  const std::atomic<bool>* stopping;
};

size_t writeCallback(char* data, size_t size, size_t count, void* user) {
  CallbackState* state = static_cast<CallbackState*>(user);
  if (!state || !state->writer) return 0;
  return state->writer->writeData(data, size, count);
}

int progressCallback(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
  CallbackState* state = static_cast<CallbackState*>(user);
  // A non-zero return makes libcurl abort the perform.
  if (state->stopping && state->stopping->load()) return 1;
  // progress may point to an empty function, which must not be called. total is 0 while the length
  // of the body is unknown.
  if (state->progress && *state->progress) {
    curl_off_t speed = 0;
    curl_easy_getinfo(state->curl, CURLINFO_SPEED_DOWNLOAD_T, &speed);
    (*state->progress)(static_cast<double>(total), static_cast<double>(received), static_cast<uint32_t>(speed));
  }
  return 0;
}

}  // namespace

TransferResult transfer(const std::string& address, DownloadFileStream& writer, const TransferSettings& settings,
                        const ProgressFn& progress, const std::atomic<bool>* stopping, const ConfigureFn& configure) {
  CURL* curl = openHandle(address, settings);
  if (!curl) {
    writer.Finish(false);
    return Transfer_Failed;
  }
  // The handle keeps raw pointers to state and errorText, so both must live until
  // curl_easy_perform has returned.
  CallbackState state{&writer, curl, &progress, stopping};
  char errorText[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeCallback);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progressCallback);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
  if (configure && !configure(curl, errorText)) {
    curl_easy_cleanup(curl);
    Dov::XLogError("download %s failed: the transfer could not be set up", address.c_str());
    writer.Finish(false);
    return Transfer_Failed;
  }
  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  if (rc == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  // libcurl reports CURLE_OK for an HTTP error too: a 404 completes with rc CURLE_OK and status
  // 404, so ok is false and its body is dropped.
  const bool ok = rc == CURLE_OK && status >= 200 && status < 300;
  if (!ok) {
    if (rc != CURLE_OK) Dov::XLogError("download %s failed: %s", address.c_str(), errorText[0] ? errorText : curl_easy_strerror(rc));
    else Dov::XLogError("download %s failed: HTTP status %ld", address.c_str(), status);
  }
  if (writer.Finish(ok)) return Transfer_Ok;
  // On a full disk rc is a write error, Finish(false) returns false and writeFailed() selects
  // Transfer_WriteFailed; after a 404 it is false, giving Transfer_Failed.
  return writer.writeFailed() ? Transfer_WriteFailed : Transfer_Failed;
}

}  // namespace download
