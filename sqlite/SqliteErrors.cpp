// Result-code names and the last-error text, one per thread: a connection used off the main
// thread records and reads its own failures without racing the main thread's.
#include <sqlite3.h>
#include <string>
#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteInternal.h"

namespace {

// Holds just the latest failure on its thread. Nothing here clears it, so the text stays after a
// later call succeeds.
thread_local std::string t_lastError;

// Primary codes 0 to 26; 18 keeps the spelling that existing diagnostics carry.
const char* const kPrimaryNames[] = {
    "SQLITE_OK",       "SQLITE_ERROR",    "SQLITE_INTERNAL", "SQLITE_PERM",     "SQLITE_ABORT",
    "SQLITE_BUSY",     "SQLITE_LOCKED",   "SQLITE_NOMEM",    "SQLITE_READONLY", "SQLITE_INTERRUPT",
    "SQLITE_IOERR",    "SQLITE_CORRUPT",  "SQLITE_NOTFOUND", "SQLITE_FULL",     "SQLITE_CANTOPEN",
    "SQLITE_PROTOCOL", "SQLITE_EMPTY",    "SQLITE_SCHEMA",   "SQLITE OOBIG",    "SQLITE_CONSTRAINT",
    "SQLITE_MISMATCH", "SQLITE_MISUSE",   "SQLITE_NOLFS",    "SQLITE_AUTH",     "SQLITE_FORMAT",
    "SQLITE_RANGE",    "SQLITE_NOTADB",
};

struct CodeName {
  int code;
  const char* name;
};

// In SQLite's extended codes the low byte is the primary code: 522 is 2 * 256 + 10, one of the
// SQLITE_IOERR family.
const CodeName kOtherNames[] = {
    {100, "SQLITE_ROW"},
    {101, "SQLITE_DONE"},
    {261, "SQLITE_BUSY_RECOVERY"},
    {262, "SQLITE_LOCKED_SHAREDCACHE"},
    {264, "SQLITE_READONLY_RECOVERY"},
    {266, "SQLITE_IOERR_READ"},
    {267, "SQLITE_CORRUPT_VTAB"},
    {270, "SQLITE_CANTOPEN_NOTEMPDIR"},
    {520, "SQLITE_READONLY_CANTLOCK"},
    {522, "SQLITE_IOERR_SHORT_READ"},
    {778, "SQLITE_IOERR_WRITE"},
    {1034, "SQLITE_IOERR_FSYNC"},
    {1290, "SQLITE_IOERR_DIR_FSYNC"},
    {1546, "SQLITE_IOERR_TRUNCATE"},
    {1802, "SQLITE_IOERR_FSTAT"},
    {2058, "SQLITE_IOERR_UNLOCK"},
    {2314, "SQLITE_IOERR_RDLOCK"},
    {2570, "SQLITE_IOERR_DELETE"},
    {2826, "SQLITE_IOERR_BLOCKED"},
    {3082, "SQLITE_IOERR_NOMEM"},
    {3338, "SQLITE_IOERR_ACCESS"},
    {3594, "SQLITE_IOERR_CHECKRESERVEDLOCK"},
    {3850, "SQLITE_IOERR_LOCK"},
    {4106, "SQLITE_IOERR_CLOSE"},
    {4362, "SQLITE_IOERR_DIR_CLOSE"},
    {4618, "SQLITE_IOERR_SHMOPEN"},
    {4874, "SQLITE_IOERR_SHMSIZE"},
    {5130, "SQLITE_IOERR_SHMLOCK"},
    {CSqliteDatabase::kDatabaseError, "DATABASE_ERROR"},
};

}  // namespace

// Primary codes index their table directly, so its order must follow the numbers; the others are
// searched one by one. An extended code missing from the list is not reduced to its primary one:
// 2067 (8 * 256 + 19) gives UNKNOWN_ERROR.
const char* CSqliteDatabase::ErrorCodeAsString(int code) {
  if (code >= 0 && code < static_cast<int>(sizeof kPrimaryNames / sizeof kPrimaryNames[0]))
    return kPrimaryNames[code];
  for (const CodeName& entry : kOtherNames)
    if (entry.code == code) return entry.name;
  return "UNKNOWN_ERROR";
}

// Replaces the previous text, then appends message straight after the name; a null message leaves
// the name alone. message must not be a pointer obtained from GetLastError, because the assignment
// rewrites that buffer before the append reads it.
void CSqliteDatabase::error(int code, const char* message) {
  t_lastError = ErrorCodeAsString(code);
  if (message) t_lastError += message;
}

// The pointer lasts until the next error on the same thread; copy the text to keep it longer.
const char* CSqliteDatabase::GetLastError() { return t_lastError.c_str(); }

// Success leaves the last error untouched, so a check that passes cannot wipe out an earlier
// failure.
bool sqliteinternal::Check(bool ok, const char* message) {
  if (!ok) CSqliteDatabase::error(CSqliteDatabase::kDatabaseError, message);
  return ok;
}
