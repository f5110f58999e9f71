// Pieces shared by the wrapper's own sources; not for callers.
#pragma once

struct sqlite3;
class CSqliteRecordSet;

namespace sqliteinternal {

// Opens, switches on extended result codes and applies the key (when not empty). Null (error
// recorded) on failure.
sqlite3* OpenHandle(const char* path, const char* key, int flags);

// The first column of the first row as atol would read it; 0 with "Invalid scalar query" when
// there is no such value.
int FirstColumnAsInt(CSqliteRecordSet& records);

}  // namespace sqliteinternal
