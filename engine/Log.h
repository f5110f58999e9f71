// The engine's own log and check seams. Lines go to the platform log and a failed check is
// logged, until the library installs its log and its assertion box at start-up, so the engine
// needs nothing of the library to report.
#pragma once

namespace eng {

enum class LogLevel { Debug, Error };
using LogSink = void (*)(LogLevel level, const char* line);
using AssertHandler = void (*)(const char* file, const char* function, int line);

// A null sink or handler restores the platform default.
void setLogSink(LogSink sink);
void setAssertHandler(AssertHandler handler);

// One formatted line (at most 2,047 bytes).
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void assertFailed(const char* file, const char* function, int line);

}  // namespace eng

#define ENG_ASSERT(cond) \
  do { \
    if (!(cond)) ::eng::assertFailed(__FILE__, __func__, __LINE__); \
  } while (0)
