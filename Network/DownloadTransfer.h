// One HTTP(S) GET into a file, shared by the resource update and the download queue. The body
// goes to "<target>.part" and replaces the target only when the whole transfer succeeded, so
// a failed or cut download never destroys the file it was meant to update.
#pragma once
#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Object.h"

class File;

namespace download {

enum TransferResult : uint8_t {
  Transfer_Ok = 0,
  Transfer_Failed = 1,        // transport error, a non-2xx status, a refused body, a stop request
  Transfer_CreateFailed = 2,  // the target file could not be created
  Transfer_WriteFailed = 3,   // the body could not be written or kept (a full disk)
};

// A transfer that moves fewer bytes a second than this for kStallSeconds fails: without a
// low-speed limit a server that accepts and then sends nothing holds a transfer for ever.
inline constexpr long kLowSpeedBytesPerSecond = 4;
inline constexpr long kStallSeconds = 30;

struct TransferSettings {
  long connectTimeoutSeconds = 30;
  long lowSpeedBytesPerSecond = kLowSpeedBytesPerSecond;
  long lowSpeedSeconds = kStallSeconds;
  bool followRedirects = false;
  // From the client settings (DownloadConnectTimeout, DownloadLowSpeedLimit, DownloadLowSpeedTime).
  static TransferSettings fromClientSettings();
};

// libcurl's global set-up, once, on the calling (main) thread.
void initCurlOnce();

// A new handle for the address with what every HTTP transfer of the library shares: http and
// https only, TLS verification, no signals, the connect time-out and the low-speed limit. Null
// when libcurl has none; the caller cleans it up.
CURL* openHandle(const std::string& address, const TransferSettings& settings);

}  // namespace download

// The file writer of a transfer. Init creates the temporary file; Finish either makes it the
// target (durably: see FileSystem::ReplaceFile) or removes it. A write to a stream without a
// file is a programming error, reported with the owner's function and line; a short write is
// the disk's doing (full), never an assertion: it ends the transfer and writeFailed() says so.
class DownloadFileStream : public eng::Object {
public:
  DownloadFileStream(const char* reportFunction, int noFileLine);
  ~DownloadFileStream() override;
  bool Init(const char* target);
  unsigned writeData(const void* data, size_t size, size_t count);
  // Checks the finished body before it replaces the target (false keeps the old target).
  void setValidator(std::function<bool(const std::string& path)> validator) { m_validator = std::move(validator); }
  // Keep the body when `success`, else drop it. False when the body could not be kept.
  bool Finish(bool success);
  // A write, the close or the replace failed: the disk, not the network, ended the transfer.
  bool writeFailed() const { return m_writeFailed; }
  const std::string& targetPath() const { return m_target; }

private:
  std::string m_target;
  std::string m_temp;
  File* m_file = nullptr;
  const char* m_function;
  int m_noFileLine;
  bool m_writeFailed = false;
  std::function<bool(const std::string&)> m_validator;
};

namespace download {

using ProgressFn = std::function<void(double total, double received, uint32_t speed)>;

// The owner's own settings of the handle, applied after the shared ones: it may set the error
// text buffer (CURL_ERROR_SIZE bytes) the failure is logged from. False fails the transfer.
using ConfigureFn = std::function<bool(void* curl, char* errorText)>;

// Performs the GET into the writer (already Init-ed) and finishes it. `stopping` aborts the
// transfer as soon as libcurl next reports progress.
TransferResult transfer(const std::string& address, DownloadFileStream& writer, const TransferSettings& settings,
                        const ProgressFn& progress, const std::atomic<bool>* stopping,
                        const ConfigureFn& configure = nullptr);

}  // namespace download
