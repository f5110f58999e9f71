// Opening, running SQL text and closing.
#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteInternal.h"
#include <sqlite3.h>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
constexpr int kDefaultBusyTimeoutMs = 60000;
// Pages copied per backup step: a 95-page database takes ten steps, the last one copying five.
constexpr int kDefaultBackupPageCount = 10;
}  // namespace

CSqliteDatabase::CSqliteDatabase()
    : m_connection(nullptr),
      m_isEncrypted(false),
      m_isOpen(false),
      m_busyTimeoutMs(kDefaultBusyTimeoutMs),
      m_rollbackState(SQLITE_OK),
      m_backupPageCount(kDefaultBackupPageCount),
      m_openFlags(kDefaultOpenFlags),
      m_authorizer(nullptr),
      m_hooks{} {}

CSqliteDatabase::~CSqliteDatabase() { closeConnection(); }

void CSqliteDatabase::Initialize() {
  int rc = sqlite3_initialize();
  if (rc != SQLITE_OK) error(rc, "Initialization of SQLite failed");
}

void CSqliteDatabase::Shutdown() {
  int rc = sqlite3_shutdown();
  if (rc != SQLITE_OK) error(rc, "Shutdown of SQLite failed");
}

const char* CSqliteDatabase::GetVersion() { return sqlite3_libversion(); }
const char* CSqliteDatabase::GetSourceId() { return sqlite3_sourceid(); }

CSqliteDatabase* CSqliteDatabase::Create(const char* path, const char* key, int flags) {
  CSqliteDatabase* db = new (std::nothrow) CSqliteDatabase;
  if (!db) {
    error(SQLITE_NOMEM, "Out of memory");
    return nullptr;
  }
  // On failure the destructor closes whatever open() had already attached, such as a handle whose
  // configuration failed.
  if (!db->open(path, key, flags)) {
    delete db;
    return nullptr;
  }
  return db;
}

namespace sqliteinternal {

// Opens and keys a handle without touching a database object, so that open(), the reopening after
// a rekey and the check of a rekeyed file can share it. The caller owns the result; on null the
// error is already recorded.
sqlite3* OpenHandle(const char* path, const char* key, int flags) {
  if (!path) {
    CSqliteDatabase::error(SQLITE_CANTOPEN, "No database file name");
    return nullptr;
  }
  sqlite3* handle = nullptr;
  int rc = sqlite3_open_v2(path, &handle, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a handle even when the open fails: it carries the message and must
    // still be closed. It is null only when memory ran out.
    CSqliteDatabase::error(rc, handle ? sqlite3_errmsg(handle) : "Out of memory");
    sqlite3_close(handle);
    return nullptr;
  }
  rc = sqlite3_extended_result_codes(handle, 1);
  // The key has to be set before the first statement reads a page.
  if (rc == SQLITE_OK && key && *key) rc = sqlite3_key(handle, key, static_cast<int>(std::strlen(key)));
  if (rc != SQLITE_OK) {
    CSqliteDatabase::error(rc, sqlite3_errmsg(handle));
    sqlite3_close(handle);
    return nullptr;
  }
  return handle;
}

}  // namespace sqliteinternal

bool CSqliteDatabase::open(const char* path, const char* key, int flags) {
  sqlite3* handle = sqliteinternal::OpenHandle(path, key, flags);
  if (!handle) return false;
  m_connection = new (std::nothrow) CSqliteDatabaseReference(handle);
  if (!m_connection) {
    sqlite3_close(handle);
    error(SQLITE_NOMEM, "Out of memory");
    return false;
  }
  m_isEncrypted = key && *key;
  m_isOpen = true;
  m_openFlags = flags;
  // The handle now belongs to m_connection, so a failure here leaves the closing to
  // closeConnection().
  return configure(handle);
}

bool CSqliteDatabase::configure(sqlite3* handle) {
  int rc = sqlite3_busy_timeout(handle, m_busyTimeoutMs);
  // rc runs through the steps: the first failure skips the remaining ones, and the hooks, which
  // give no result, come last.
  for (const FunctionRegistration& f : m_functions) {
    if (rc != SQLITE_OK) break;
    rc = sqliteinternal::RegisterFunction(handle, f.name.c_str(), f.argCount, f.scalar, f.aggregate);
  }
  if (rc == SQLITE_OK && m_authorizer) rc = sqliteinternal::InstallAuthorizer(handle, m_authorizer);
  if (rc != SQLITE_OK) {
    error(rc, sqlite3_errmsg(handle));
    return false;
  }
  for (int kind = 0; kind < sqliteinternal::kHookKinds; ++kind)
    if (m_hooks[kind]) sqliteinternal::InstallHook(handle, kind, m_hooks[kind]);
  return true;
}

// ReKey() can clear m_isOpen while the connection is still held, so both are tested.
bool CSqliteDatabase::IsOpen() const { return sqliteholds::Usable(m_connection) && m_isOpen; }

bool CSqliteDatabase::CheckDatabase() const { return sqliteinternal::Check(IsOpen(), "No Database opened"); }

void CSqliteDatabase::Close() {
  // Only records an error when nothing is open; the object is deleted either way, so it must come
  // from new, as in Create().
  CheckDatabase();
  delete this;
}

void CSqliteDatabase::closeConnection() {
  if (m_connection && m_connection->GetRefCount() == 1 && m_connection->IsValid()) {
    sqlite3_close_v2(m_connection->GetHandle());
    m_connection->Invalidate();
    m_isEncrypted = false;
  }
  // Record sets and statements that still hold the connection close it when they let go.
  sqliteholds::Release(m_connection);
  m_isOpen = false;
}

sqlite3* CSqliteDatabase::GetDatabaseHandle() const {
  return m_connection ? m_connection->GetHandle() : nullptr;
}

void CSqliteDatabase::SetBusyTimeout(int milliseconds) {
  // Stored even while closed, for the next handle. On an open one configure() also repeats the
  // function, authorizer and hook registrations.
  m_busyTimeoutMs = milliseconds;
  if (IsOpen()) configure(m_connection->GetHandle());
}

sqlite3_stmt* CSqliteDatabase::Prepare(const char* sql) {
  if (!CheckDatabase()) return nullptr;
  sqlite3* handle = m_connection->GetHandle();
  sqlite3_stmt* stmt = nullptr;
  // With a null tail pointer only the first statement of the text is compiled and the rest is
  // ignored. The caller must finalize the result.
  int rc = sqlite3_prepare_v2(handle, sql ? sql : "", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    error(rc, sqlite3_errmsg(handle));
    return nullptr;
  }
  // Only white space or comments: nothing to run.
  if (!stmt) error(kDatabaseError, "Statement not accessible");
  return stmt;
}

bool CSqliteDatabase::executeStep(const char* sql, CSqliteStatementReference*& stmtRef, bool& eof) {
  if (!CheckDatabase()) return false;
  sqlite3_stmt* stmt = Prepare(sql);
  if (!stmt) return false;
  // The first step is taken here so that its errors surface before a record set exists. eof
  // becomes true for an insert, which is done at once, and false when a select has its first row
  // ready.
  int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
    rc = sqlite3_finalize(stmt);
    error(rc, sqlite3_errmsg(m_connection->GetHandle()));
    return false;
  }
  stmtRef = new (std::nothrow) CSqliteStatementReference(stmt);
  if (!stmtRef) {
    sqlite3_finalize(stmt);
    error(SQLITE_NOMEM, "Out of memory");
    return false;
  }
  eof = rc == SQLITE_DONE;
  return true;
}

CSqliteRecordSet* CSqliteDatabase::Execute(const char* sql) {
  CSqliteStatementReference* stmt = nullptr;
  bool eof = true;
  if (!executeStep(sql, stmt, eof)) return nullptr;
  CSqliteRecordSet* records = new (std::nothrow) CSqliteRecordSet(m_connection, stmt, eof);
  if (!records) {
    delete stmt;
    error(SQLITE_NOMEM, "Out of memory");
  }
  return records;
}

CSqliteRecordSet CSqliteDatabase::ExecuteQuery(const char* sql) {
  CSqliteStatementReference* stmt = nullptr;
  bool eof = true;
  if (!executeStep(sql, stmt, eof)) return CSqliteRecordSet();
  return CSqliteRecordSet(m_connection, stmt, eof);
}

namespace sqliteinternal {

// Converts through text, so "12abc" gives 12 and "3.9" gives 3. A null value gives 0 and so does
// an error, so 0 alone does not show a failure.
int FirstColumnAsInt(CSqliteRecordSet& records) {
  if (!records.IsOk()) return 0;  // error already recorded
  if (records.Eof() || records.GetColumnCount() < 1) {
    CSqliteDatabase::error(CSqliteDatabase::kDatabaseError, "Invalid scalar query");
    return 0;
  }
  const char* text = records.GetAsString(0);
  return text ? static_cast<int>(std::atol(text)) : 0;
}

}  // namespace sqliteinternal

int CSqliteDatabase::ExecuteScalar(const char* sql) {
  CSqliteRecordSet records = ExecuteQuery(sql);
  return sqliteinternal::FirstColumnAsInt(records);
}

int CSqliteDatabase::ExecuteUpdate(const char* sql, bool saveRollbackState) {
  if (!CheckDatabase()) return -1;
  sqlite3* handle = m_connection->GetHandle();
  char* message = nullptr;
  // Unlike Prepare(), this runs every statement in the text; any rows are dropped.
  int rc = sqlite3_exec(handle, sql ? sql : "", nullptr, nullptr, &message);
  // The 20 characters compared cover a full rollback and one to a savepoint, whose text goes on
  // after them. Success is stored too, so it replaces an earlier failure.
  if (saveRollbackState && sql && std::strncmp(sql, "rollback transaction", 20) == 0)
    m_rollbackState = rc;
  if (rc != SQLITE_OK) {
    error(rc, message ? message : sqlite3_errmsg(handle));
    sqlite3_free(message);
    return -1;
  }
  return sqlite3_changes(handle);
}
