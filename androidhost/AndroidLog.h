// Stand-in for the Android log: on the desktop a line goes to stderr (when enabled) and to an
// in-memory record that tests read back.
#pragma once
#include <string>
#include <vector>

namespace androidhost {

enum LogPriority { LOG_VERBOSE = 2, LOG_DEBUG = 3, LOG_INFO = 4, LOG_WARN = 5, LOG_ERROR = 6 };

struct LogLine {
  int priority;
  std::string tag;
  std::string text;
};

// Writes text as is (never as a format).
void logWrite(int priority, const char* tag, const char* text);

// Test access: the lines written since the last clear (kept up to a bounded number).
std::vector<LogLine> recentLogLines();
void clearLogLines();
// stderr echo is on unless ZOR_QUIET_LOG is set in the environment.
void setLogEcho(bool on);

}  // namespace androidhost
