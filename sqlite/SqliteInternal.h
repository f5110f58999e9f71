// Pieces shared by the wrapper's own sources; not for callers.
#pragma once

struct sqlite3;
class CAggregateFunction;
class CAuthorizer;
class CScalarFunction;
class CSqliteDatabaseHook;
class CSqliteRecordSet;

namespace sqliteinternal {

// Records the wrapper's own error with the message unless ok; returns ok.
bool Check(bool ok, const char* message);

// Opens, switches on extended result codes and applies the key (when not empty). Null (error
// recorded) on failure.
sqlite3* OpenHandle(const char* path, const char* key, int flags);

// The first column of the first row as atol would read it; 0 with "Invalid scalar query" when
// there is no such value.
int FirstColumnAsInt(CSqliteRecordSet& records);

// One of scalar and aggregate is set. SQLite's result code.
int RegisterFunction(sqlite3* db, const char* name, int argc, CScalarFunction* scalar, CAggregateFunction* aggregate);
// Null removes.
int InstallAuthorizer(sqlite3* db, CAuthorizer* authorizer);
enum HookKind { kCommitHook, kRollbackHook, kUpdateHook, kWriteAheadLogHook, kHookKinds };
void InstallHook(sqlite3* db, int kind, CSqliteDatabaseHook* hook);

}  // namespace sqliteinternal
