// The C callbacks SQLite calls, and the context they hand to the callback objects.
#include "sqlite/SqliteFunction.h"
#include <sqlite3.h>
#include <cstring>
#include "sqlite/SqliteInternal.h"

namespace {

// Lives in SQLite's per-aggregate memory, so that every group and every query counts its own
// steps and owns its own user memory.
struct AggregateState {
  int count;
  // Allocated on demand by GetAggregateStruct and freed by finalCallback; stays null when the
  // aggregate never asks for it.
  void* user;
};

// The user data is the CScalarFunction pointer given to RegisterFunction. Execute must not let an
// exception escape, since its caller is SQLite's C code.
void scalarCallback(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  CScalarFunctionContext context(ctx, argc, argv);
  static_cast<CScalarFunction*>(sqlite3_user_data(ctx))->Execute(context);
}

void stepCallback(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // The first call in a group allocates zeroed memory and later calls in that group return the
  // same block, which is why count and user need no set-up.
  auto* state = static_cast<AggregateState*>(sqlite3_aggregate_context(ctx, sizeof(AggregateState)));
  // Out of memory: the SQL call fails here and Aggregate is not run for this row.
  if (!state) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  // Raised before the context is built, so the first row of a group sees 1. Over three rows
  // Aggregate sees 1, 2, 3 and Finalize sees 3.
  ++state->count;
  CScalarFunctionContext context(ctx, state->count, argc, argv, state);
  static_cast<CAggregateFunction*>(sqlite3_user_data(ctx))->Aggregate(context);
}

void finalCallback(sqlite3_context* ctx) {
  // Without a step (no rows) this allocates a zeroed state: the count is then 0.
  auto* state = static_cast<AggregateState*>(sqlite3_aggregate_context(ctx, sizeof(AggregateState)));
  // Finalize has no arguments: with a count of 0 arg() refuses each index before touching the null
  // argv. If the state could not be allocated, Finalize still runs, and GetAggregateStruct gives
  // it null.
  CScalarFunctionContext context(ctx, state ? state->count : 0, 0, nullptr, state);
  static_cast<CAggregateFunction*>(sqlite3_user_data(ctx))->Finalize(context);
  if (state) {
    // SQLite releases the state block itself but knows nothing of the memory user points to.
    // Freeing it after Finalize is fine even for a result built there, because the text and blob
    // setters have SQLite take a copy.
    sqlite3_free(state->user);
    state->user = nullptr;
  }
}

int authorizerCallback(void* authorizer, int action, const char* arg1, const char* arg2, const char* database,
                       const char* trigger) {
  return static_cast<CAuthorizer*>(authorizer)->Authorize(action, arg1, arg2, database, trigger);
}

// SQLite reads a nonzero answer as a request to roll back.
int commitCallback(void* hook) { return static_cast<CSqliteDatabaseHook*>(hook)->CommitCallback() ? 1 : 0; }

void rollbackCallback(void* hook) { static_cast<CSqliteDatabaseHook*>(hook)->RollbackCallback(); }

void updateCallback(void* hook, int type, const char* database, const char* table, sqlite3_int64 rowId) {
  static_cast<CSqliteDatabaseHook*>(hook)->UpdateCallback(type, database, table, rowId);
}

// The answer goes back to SQLite as a result code, so anything but 0 surfaces as an error from the
// statement that committed.
int walCallback(void* hook, sqlite3*, const char* database, int pages) {
  return static_cast<CSqliteDatabaseHook*>(hook)->WriteAheadLogCallback(database, pages);
}

// Indexed by SQLite's action code, so the order is fixed: 9 is SQLITE_DELETE, 18 SQLITE_INSERT and
// 23 SQLITE_UPDATE, the same numbers UpdateCallback receives.
const char* const kActionNames[] = {
    "SQLITE_COPY",          "SQLITE_CREATE_INDEX",      "SQLITE_CREATE_TABLE",     "SQLITE_CREATE_TEMP_INDEX",
    "SQLITE_CREATE_TEMP_TABLE", "SQLITE_CREATE_TEMP_TRIGGER", "SQLITE_CREATE_TEMP_VIEW", "SQLITE_CREATE_TRIGGER",
    "SQLITE_CREATE_VIEW",   "SQLITE_DELETE",            "SQLITE_DROP_INDEX",       "SQLITE_DROP_TABLE",
    "SQLITE_DROP_TEMP_INDEX", "SQLITE_DROP_TEMP_TABLE", "SQLITE_DROP_TEMP_TRIGGER", "SQLITE_DROP_TEMP_VIEW",
    "SQLITE_DROP_TRIGGER",  "SQLITE_DROP_VIEW",         "SQLITE_INSERT",           "SQLITE_PRAGMA",
    "SQLITE_READ",          "SQLITE_SELECT",            "SQLITE_TRANSACTION",      "SQLITE_UPDATE",
    "SQLITE_ATTACH",        "SQLITE_DETACH",            "SQLITE_ALTER_TABLE",      "SQLITE_REINDEX",
    "SQLITE_ANALYZE",       "SQLITE_CREATE_VTABLE",     "SQLITE_DROP_VTABLE",      "SQLITE_FUNCTION",
    "SQLITE_SAVEPOINT",
};

}  // namespace

const char* CAuthorizer::AuthorizationCodeToString(int actionCode) {
  if (actionCode < 0 || actionCode >= static_cast<int>(sizeof kActionNames / sizeof kActionNames[0])) return "Unknown";
  return kActionNames[actionCode];
}

// The one bounds check for the arguments. The getters below reach it through IsNull before they
// index m_argv themselves, so that test has to stay first in each of them.
sqlite3_value* CScalarFunctionContext::arg(int index) const {
  return index >= 0 && index < m_argc ? m_argv[index] : nullptr;
}

int CScalarFunctionContext::GetArgType(int index) const {
  sqlite3_value* value = arg(index);
  return value ? sqlite3_value_type(value) : SQLITE_NULL;
}

bool CScalarFunctionContext::IsNull(int index) const { return GetArgType(index) == SQLITE_NULL; }

// SQLite converts other types, so the text '12' reads as 12; nullValue covers only NULL and an
// index outside the arguments.
int CScalarFunctionContext::GetInt(int index, int nullValue) const {
  return IsNull(index) ? nullValue : sqlite3_value_int(m_argv[index]);
}

int64_t CScalarFunctionContext::GetInt64(int index, int64_t nullValue) const {
  return IsNull(index) ? nullValue : sqlite3_value_int64(m_argv[index]);
}

double CScalarFunctionContext::GetDouble(int index, double nullValue) const {
  return IsNull(index) ? nullValue : sqlite3_value_double(m_argv[index]);
}

// The text belongs to SQLite and must be copied if it is needed after the callback returns. A
// number is converted, so 5 reads as "5".
const char* CScalarFunctionContext::GetString(int index, const char* nullValue) const {
  return IsNull(index) ? nullValue : reinterpret_cast<const char*>(sqlite3_value_text(m_argv[index]));
}

const unsigned char* CScalarFunctionContext::GetBlob(int index, int& length) const {
  length = 0;
  if (IsNull(index)) return nullptr;
  // The bytes are fetched before the length because fetching may convert the value, and the length
  // must describe the converted form. An empty blob also gives null with length 0; IsNull tells it
  // from NULL.
  const void* bytes = sqlite3_value_blob(m_argv[index]);
  length = sqlite3_value_bytes(m_argv[index]);
  return static_cast<const unsigned char*>(bytes);
}

void CScalarFunctionContext::SetResult(int value) { sqlite3_result_int(m_ctx, value); }
void CScalarFunctionContext::SetResult(int64_t value) { sqlite3_result_int64(m_ctx, value); }
void CScalarFunctionContext::SetResult(double value) { sqlite3_result_double(m_ctx, value); }
// The -1 makes SQLite measure up to the terminator, so text with an embedded zero byte needs the
// overload with a length, which yields a blob.
void CScalarFunctionContext::SetResult(const char* text) { sqlite3_result_text(m_ctx, text, -1, SQLITE_TRANSIENT); }
void CScalarFunctionContext::SetResult(const unsigned char* bytes, int length) {
  sqlite3_result_blob(m_ctx, bytes, length, SQLITE_TRANSIENT);
}
void CScalarFunctionContext::SetResultNull() { sqlite3_result_null(m_ctx); }
void CScalarFunctionContext::SetResultZeroBlob(int length) { sqlite3_result_zeroblob(m_ctx, length); }

void CScalarFunctionContext::SetResultArg(int index) {
  sqlite3_value* value = arg(index);
  if (value)
    sqlite3_result_value(m_ctx, value);
  else
    sqlite3_result_null(m_ctx);
}

// Makes the running SQL statement fail; a null message does so too.
void CScalarFunctionContext::SetResultError(const char* message) {
  sqlite3_result_error(m_ctx, message ? message : "", -1);
}

// Only the first successful call allocates, and later lengths are ignored: asking for 16 and then
// 64 bytes returns the same 16-byte block. Until then a length of 0 or less gives null, and a
// failed allocation is tried again on the next call. In Finalize for an empty group the block is
// fresh and zeroed.
void* CScalarFunctionContext::GetAggregateStruct(int length) const {
  if (!m_isAggregate || !m_state) return nullptr;
  auto* state = static_cast<AggregateState*>(m_state);
  if (!state->user && length > 0) {
    state->user = sqlite3_malloc(length);
    if (state->user) std::memset(state->user, 0, static_cast<size_t>(length));
  }
  return state->user;
}

namespace sqliteinternal {

// scalar wins if both are given. The pointer is stored as exactly the interface type that the
// callbacks cast back to from void*, so it must not be replaced by a pointer to a derived class.
// An argc of -1 accepts any number of arguments.
int RegisterFunction(sqlite3* db, const char* name, int argc, CScalarFunction* scalar, CAggregateFunction* aggregate) {
  if (scalar)
    return sqlite3_create_function(db, name, argc, SQLITE_UTF8, scalar, scalarCallback, nullptr, nullptr);
  return sqlite3_create_function(db, name, argc, SQLITE_UTF8, aggregate, nullptr, stepCallback, finalCallback);
}

int InstallAuthorizer(sqlite3* db, CAuthorizer* authorizer) {
  return sqlite3_set_authorizer(db, authorizer ? authorizerCallback : nullptr, authorizer);
}

// A connection has one slot per kind, so a new hook replaces the old one and null empties the
// slot. An unlisted kind does nothing.
void InstallHook(sqlite3* db, int kind, CSqliteDatabaseHook* hook) {
  switch (kind) {
    case kCommitHook: sqlite3_commit_hook(db, hook ? commitCallback : nullptr, hook); break;
    case kRollbackHook: sqlite3_rollback_hook(db, hook ? rollbackCallback : nullptr, hook); break;
    case kUpdateHook: sqlite3_update_hook(db, hook ? updateCallback : nullptr, hook); break;
    // SQLite's automatic checkpoints use this same slot, so installing or removing a hook here
    // ends them for the connection.
    case kWriteAheadLogHook: sqlite3_wal_hook(db, hook ? walCallback : nullptr, hook); break;
  }
}

}  // namespace sqliteinternal
