#include "support/Log.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include "androidhost/AndroidLog.h"
#include "config/ClientSettings.h"
#include "engine/Log.h"

namespace Dov {

namespace {

constexpr size_t kLineBuffer = 2048;

// Owns the log file; created by the first line of the process. One mutex orders both the
// platform log and the file so that lines of two threads never interleave.
class FileLog {
public:
  static FileLog& shared() {
    static FileLog log;
    return log;
  }

  void write(const char* line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd == -2) open();
    androidhost::logWrite(androidhost::LOG_DEBUG, "DOVLOG", line);
    if (m_fd < 0) return;
    std::string out(line);
    out += '\n';
    const char* p = out.data();
    size_t left = out.size();
    while (left > 0) {
      ssize_t n = ::write(m_fd, p, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      p += n;
      left -= static_cast<size_t>(n);
    }
  }

  void restart() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -2;
  }

  ~FileLog() {
    if (m_fd >= 0) ::close(m_fd);
  }

private:
  void open() {
    std::string path = config::ClientSettings::externalStoragePath() + "Log.ute";
    androidhost::logWrite(androidhost::LOG_DEBUG, "DOVLOG", path.c_str());
    // Owner-only: the log can hold account names and server replies. The mode given to open
    // only applies to a new file, so a log left readable by an earlier run is narrowed too.
    // Shared storage: a link planted in place of the log must not make us truncate its target.
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd >= 0) ::fchmod(m_fd, 0600);
  }

  std::mutex m_mutex;
  int m_fd = -2;  // -2: not opened yet, -1: could not be opened
};

void emit(const char* prefix, const char* format, va_list args) {
  char buffer[kLineBuffer];
  size_t used = 0;
  if (prefix) {
    used = std::strlen(prefix);
    std::memcpy(buffer, prefix, used + 1);
  }
  std::vsnprintf(buffer + used, sizeof buffer - used, format, args);
  FileLog::shared().write(buffer);
}

}  // namespace

void XLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  emit(nullptr, format, args);
  va_end(args);
}

void XLogInfo(const char* format, ...) {
  va_list args;
  va_start(args, format);
  emit("|INFO| ", format, args);
  va_end(args);
}

void XLogError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  emit("|ERR| ", format, args);
  va_end(args);
}

void XLogRestartForTests() { FileLog::shared().restart(); }

namespace {
// The engine reports through the library's log from the moment the library is loaded.
void engineLine(eng::LogLevel level, const char* line) {
  if (level == eng::LogLevel::Error) XLogError("%s", line);
  else XLog("%s", line);
}
const bool g_engineLogInstalled = (eng::setLogSink(engineLine), true);
}  // namespace

}  // namespace Dov
