/*
 * Formats messages and hands them to replaceable function pointers for output and failed checks.
 * Each variadic logger passes its arguments to emit(), which calls the current sink; the default
 * check handler logs through the same path, so an installed sink receives its messages too. Both
 * pointers are atomic, so replacing one while other threads log is not a data race.
 */
#include "engine/Log.h"
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include "androidhost/AndroidLog.h"

namespace eng {

namespace {

void platformLog(LogLevel level, const char* line) {
  androidhost::logWrite(level == LogLevel::Error ? androidhost::LOG_ERROR : androidhost::LOG_DEBUG, "engine", line);
}

void platformAssert(const char* file, const char* function, int line) {
  logError("check failed: %s function:%s line:%d", file ? file : "", function ? function : "", line);
}

// Read from any thread that logs; set once at start-up.
std::atomic<LogSink> g_sink{platformLog};
std::atomic<AssertHandler> g_assert{platformAssert};

void emit(LogLevel level, const char* format, va_list args) {
  // The buffer is on the stack, so a sink that keeps the line must copy it.
  char buffer[2048];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  g_sink.load()(level, buffer);
}

}  // namespace

void setLogSink(LogSink sink) { g_sink = sink ? sink : platformLog; }
void setAssertHandler(AssertHandler handler) { g_assert = handler ? handler : platformAssert; }

void logDebug(const char* format, ...) {
  va_list args;
  va_start(args, format);
  emit(LogLevel::Debug, format, args);
  va_end(args);
}

void logError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  emit(LogLevel::Error, format, args);
  va_end(args);
}

void assertFailed(const char* file, const char* function, int line) { g_assert.load()(file, function, line); }

}  // namespace eng
