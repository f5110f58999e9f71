// Logging: one formatted line (at most 2,047 bytes) to the platform log, tag "DOVLOG", and
// appended to "Log.ute" in the external-storage directory. The file is truncated by the first
// line of each run.
#pragma once

namespace Dov {

void XLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void XLogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void XLogError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Test hook: closes the log file so that the next line opens (and truncates) it again,
// as the first line of a new run would.
void XLogRestartForTests();

}  // namespace Dov
