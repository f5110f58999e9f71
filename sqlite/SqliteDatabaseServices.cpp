// Prepared statements, transactions and savepoints, and the questions about the schema and the
// engine that the database object answers.
#include <sqlite3.h>
#include <new>
#include "sqlite/SqliteDatabase.h"

CSqliteStatement CSqliteDatabase::PrepareStatement(const char* sql) {
  sqlite3_stmt* stmt = Prepare(sql);
  if (!stmt) return CSqliteStatement();
  CSqliteStatementReference* ref = new (std::nothrow) CSqliteStatementReference(stmt);
  if (!ref) {
    sqlite3_finalize(stmt);
    error(SQLITE_NOMEM, "Out of memory");
    return CSqliteStatement();
  }
  return CSqliteStatement(m_connection, ref);
}

// Any other value begins a plain transaction, which SQLite treats as deferred: no lock is taken
// until the first read or write. Nothing is returned, so a busy immediate or exclusive begin shows
// only in the last-error text.
void CSqliteDatabase::Begin(int transactionType) {
  switch (transactionType) {
    case kDeferred: ExecuteUpdate("begin deferred transaction"); break;
    case kImmediate: ExecuteUpdate("begin immediate transaction"); break;
    case kExclusive: ExecuteUpdate("begin exclusive transaction"); break;
    default: ExecuteUpdate("begin transaction"); break;
  }
}

// A busy commit leaves the transaction open, to be tried again or rolled back; GetAutoCommit()
// then still gives false.
void CSqliteDatabase::Commit() { ExecuteUpdate("commit transaction"); }

// Savepoint names are quoted as identifiers: a name can then never end the statement.
void CSqliteDatabase::Rollback(const char* savepointName) {
  if (!savepointName) {
    ExecuteUpdate("rollback transaction", true);
    return;
  }
  CStatementBuffer sql;
  // %w doubles inner double quotes: a"b is sent as "a""b". This undoes the changes made since the
  // savepoint but leaves the transaction and the savepoint itself open. Passing true stores the
  // result for QueryRollbackState().
  sql.Format("rollback transaction to savepoint \"%w\"", savepointName);
  ExecuteUpdate(sql.Text(), true);
}

void CSqliteDatabase::Savepoint(const char* name) {
  CStatementBuffer sql;
  sql.Format("savepoint \"%w\"", name ? name : "");
  ExecuteUpdate(sql);
}

void CSqliteDatabase::ReleaseSavepoint(const char* name) {
  CStatementBuffer sql;
  // Releasing the outermost savepoint commits if it was set outside a transaction; otherwise its
  // changes just join the enclosing level.
  sql.Format("release savepoint \"%w\"", name ? name : "");
  ExecuteUpdate(sql);
}

// False means an open transaction, but also that no database is open.
bool CSqliteDatabase::GetAutoCommit() const {
  return CheckDatabase() && sqlite3_get_autocommit(m_connection->GetHandle()) != 0;
}

void CSqliteDatabase::Vacuum() { ExecuteUpdate("vacuum"); }

int64_t CSqliteDatabase::GetLastRowId() const {
  return CheckDatabase() ? sqlite3_last_insert_rowid(m_connection->GetHandle()) : 0;
}

bool CSqliteDatabase::TableExists(const char* tableName, const char* databaseName) {
  // Views are not counted. As a pattern, "user_a" also finds "userXa". Without a database name
  // only the main schema is searched.
  CStatementBuffer sql;
  // The database name is quoted as an identifier; the table name is a bound LIKE pattern.
  if (databaseName)
    sql.Format("select count(*) from \"%w\".sqlite_master where type='table' and name like ?", databaseName);
  else
    sql.Format("select count(*) from sqlite_master where type='table' and name like ?");
  CSqliteStatement query = PrepareStatement(sql);
  if (!query.IsOk() || !query.Bind(1, tableName)) return false;
  return query.ExecuteScalar() > 0;
}

bool CSqliteDatabase::TableExists(const char* tableName, std::vector<std::string>& databaseNames) {
  std::vector<std::string> all;
  GetDatabaseList(all);
  bool found = false;
  for (const std::string& name : all) {
    if (!TableExists(tableName, name.c_str())) continue;
    // Appended to what the caller's list already holds, while GetDatabaseList() clears its lists
    // first.
    databaseNames.push_back(name);
    found = true;
  }
  return found;
}

void CSqliteDatabase::GetDatabaseList(std::vector<std::string>& databaseNames) {
  std::vector<std::string> files;
  GetDatabaseList(databaseNames, files);
}

void CSqliteDatabase::GetDatabaseList(std::vector<std::string>& databaseNames, std::vector<std::string>& databaseFiles) {
  databaseNames.clear();
  databaseFiles.clear();
  CSqliteRecordSet rows = ExecuteQuery("PRAGMA database_list;");
  while (rows.NextRow()) {
    databaseNames.push_back(rows.GetString(1, ""));
    databaseFiles.push_back(rows.GetString(2, ""));
  }
}

// The string belongs to SQLite: it must not be freed, and has to be copied if it is needed after
// the database is detached or closed.
const char* CSqliteDatabase::GetDatabaseFilename(const char* databaseName) {
  return CheckDatabase() ? sqlite3_db_filename(m_connection->GetHandle(), databaseName) : nullptr;
}

bool CSqliteDatabase::EnableForeignKeySupport(bool enable) {
  ExecuteUpdate(enable ? "PRAGMA foreign_keys=ON;" : "PRAGMA foreign_keys=OFF;");
  return IsForeignKeySupportEnabled() == enable;
}

bool CSqliteDatabase::IsForeignKeySupportEnabled() {
  CSqliteRecordSet rows = ExecuteQuery("PRAGMA foreign_keys;");
  return rows.NextRow() && rows.GetInt(0) == 1;
}

// Tests only whether the text ends as a complete statement, not its grammar: "selec 1;" passes,
// while "select 1" fails for want of the semicolon.
bool CSqliteDatabase::CheckSyntax(const char* sql) { return sql && sqlite3_complete(sql) != 0; }

// Can be called from another thread while a statement runs, which then ends with SQLITE_INTERRUPT.
// The connection must stay open until the call returns.
void CSqliteDatabase::Interrupt() {
  if (CheckDatabase()) sqlite3_interrupt(m_connection->GetHandle());
}

void CSqliteDatabase::ReleaseMemory() {
  if (!CheckDatabase()) return;
  int rc = sqlite3_db_release_memory(m_connection->GetHandle());
  if (rc != SQLITE_OK) error(rc, sqlite3_errmsg(m_connection->GetHandle()));
}

namespace {

// The position is SQLite's limit id, from 0 for the length to 9 for the variable number.
// kLimitCount follows the table, so a name added at the end, in id order, also widens the range
// accepted below.
const char* const kLimitNames[] = {
    "SQLITE_LIMIT_LENGTH",         "SQLITE_LIMIT_SQL_LENGTH",          "SQLITE_LIMIT_COLUMN",
    "SQLITE_LIMIT_EXPR_DEPTH",     "SQLITE_LIMIT_COMPOUND_SELECT",     "SQLITE_LIMIT_VDBE_OP",
    "SQLITE_LIMIT_FUNCTION_ARG",   "SQLITE_LIMIT_ATTACHED",            "SQLITE_LIMIT_LIKE_PATTERN_LENGTH",
    "SQLITE_LIMIT_VARIABLE_NUMBER",
};
constexpr int kLimitCount = sizeof kLimitNames / sizeof kLimitNames[0];

bool g_sharedCacheEnabled = false;

}  // namespace

int CSqliteDatabase::GetLimit(int limitId) const {
  if (limitId < 0 || limitId >= kLimitCount || !CheckDatabase()) return -1;
  // A new value of -1 makes SQLite report the limit without changing it.
  return sqlite3_limit(m_connection->GetHandle(), limitId, -1);
}

int CSqliteDatabase::SetLimit(int limitId, int value) {
  if (limitId < 0 || limitId >= kLimitCount || !CheckDatabase()) return -1;
  // A negative value therefore only queries, and one above the compiled-in maximum is silently cut
  // down to it.
  return sqlite3_limit(m_connection->GetHandle(), limitId, value);
}

const char* CSqliteDatabase::LimitTypeToString(int limitId) {
  return limitId >= 0 && limitId < kLimitCount ? kLimitNames[limitId] : "Unknown";
}

void CSqliteDatabase::SetSharedCache(bool enable) {
  // Holds for the whole process, but only for connections opened afterwards.
  int rc = sqlite3_enable_shared_cache(enable ? 1 : 0);
  if (rc != SQLITE_OK)
    error(rc, "Setting SQLite shared cache mode failed");
  else
    g_sharedCacheEnabled = enable;
}

bool CSqliteDatabase::CompileOptionUsed(const char* name) { return name && sqlite3_compileoption_used(name) == 1; }

// Gives null past the last option, so a caller can count up from 0 until then.
const char* CSqliteDatabase::GetCompileOptionName(int index) { return sqlite3_compileoption_get(index); }

bool CSqliteDatabase::WriteAheadLogCheckpoint(const char* databaseName, int mode, int* logFrames,
                                              int* checkpointedFrames) {
  if (!CheckDatabase()) return false;
  sqlite3* handle = m_connection->GetHandle();
  // Mode 0 is the passive checkpoint, which copies what it can without waiting. A null database
  // name covers all attached databases, and either count pointer may be null.
  int rc = sqlite3_wal_checkpoint_v2(handle, databaseName, mode, logFrames, checkpointedFrames);
  if (rc != SQLITE_OK) error(rc, sqlite3_errmsg(handle));
  return rc == SQLITE_OK;
}

bool CSqliteDatabase::AutoWriteAheadLogCheckpoint(int frames) {
  if (!CheckDatabase()) return false;
  sqlite3* handle = m_connection->GetHandle();
  // A frame count of zero or below turns automatic checkpoints off.
  int rc = sqlite3_wal_autocheckpoint(handle, frames);
  if (rc != SQLITE_OK) error(rc, sqlite3_errmsg(handle));
  return rc == SQLITE_OK;
}

CSqliteTable CSqliteDatabase::GetTable(const char* sql) {
  if (!CheckDatabase()) return CSqliteTable();
  sqlite3* handle = m_connection->GetHandle();
  char** results = nullptr;
  char* message = nullptr;
  int rows = 0;
  int columns = 0;
  int rc = sqlite3_get_table(handle, sql ? sql : "", &results, &rows, &columns, &message);
  if (rc != SQLITE_OK) {
    error(rc, message ? message : sqlite3_errmsg(handle));
    sqlite3_free(message);
    sqlite3_free_table(results);
    return CSqliteTable();
  }
  // The array starts with the column names: 2 rows of 3 columns make 9 strings. It is handed over
  // here and must be freed with sqlite3_free_table.
  return CSqliteTable(results, rows, columns);
}

CSqliteBlob CSqliteDatabase::GetBlob(int64_t rowId, const char* columnName, const char* tableName,
                                     const char* databaseName, bool writable) {
  if (!CheckDatabase()) return CSqliteBlob();
  sqlite3* handle = m_connection->GetHandle();
  sqlite3_blob* blob = nullptr;
  int rc = sqlite3_blob_open(handle, databaseName ? databaseName : "main", tableName, columnName, rowId,
                             writable ? 1 : 0, &blob);
  if (rc != SQLITE_OK) {
    // Recorded before anything else can change the connection's message. Closing a null BLOB
    // handle does nothing.
    error(rc, sqlite3_errmsg(handle));
    sqlite3_blob_close(blob);
    return CSqliteBlob();
  }
  CSqliteBlobReference* ref = new (std::nothrow) CSqliteBlobReference(blob);
  if (!ref) {
    sqlite3_blob_close(blob);
    error(SQLITE_NOMEM, "Out of memory");
    return CSqliteBlob();
  }
  // The same flag that opened the handle goes along, so that Write() refuses a read-only BLOB
  // before calling SQLite.
  return CSqliteBlob(m_connection, ref, writable);
}
