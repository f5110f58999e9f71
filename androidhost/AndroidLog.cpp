/*
 * Records log lines in memory, and optionally on stderr, under one mutex that also guards the echo
 * switch.
 */
#include "androidhost/AndroidLog.h"
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace androidhost {

namespace {
constexpr size_t kKeptLines = 4096;
std::mutex g_mutex;
std::deque<LogLine>& lines() {
  static std::deque<LogLine> d;
  return d;
}
bool& echo() {
  // The environment is read once, at first use; setLogEcho overrides the result afterwards.
  static bool on = std::getenv("ZOR_QUIET_LOG") == nullptr;
  return on;
}
}  // namespace

void logWrite(int priority, const char* tag, const char* text) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (echo()) std::fprintf(stderr, "[%s] %s\n", tag ? tag : "", text ? text : "");
  auto& d = lines();
  d.push_back(LogLine{priority, tag ? tag : "", text ? text : ""});
  if (d.size() > kKeptLines) d.pop_front();
}

std::vector<LogLine> recentLogLines() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Returns a copy, so callers can read it without the lock.
  return std::vector<LogLine>(lines().begin(), lines().end());
}

void clearLogLines() {
  std::lock_guard<std::mutex> lock(g_mutex);
  lines().clear();
}

void setLogEcho(bool on) {
  std::lock_guard<std::mutex> lock(g_mutex);
  echo() = on;
}

}  // namespace androidhost
