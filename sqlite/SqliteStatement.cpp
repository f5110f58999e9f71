/*
 * Runs one prepared statement through SQLite and binds its parameters, reporting failures by
 * return value and through CSqliteDatabase::error. Calls that need the statement check the shared
 * holder first, so a copy whose statement was finalized elsewhere fails instead of using a dead
 * handle. The usual order is bind, execute, reset, bind again, because SQLite refuses bindings on
 * a statement that was stepped and not reset. ExecuteUpdate and ExecuteScalar reset by themselves,
 * while ExecuteQuery leaves the statement positioned for the record set it returns.
 */
#include "sqlite/SqliteStatement.h"
#include <sqlite3.h>
#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteInternal.h"

namespace {

// Null when the connection is gone, because sqlite3_errmsg needs a live handle. The text describes
// the connection's latest failure, so ask for it right after the failing call.
const char* messageOf(const CSqliteDatabaseReference* db) {
  return sqliteholds::Usable(db) ? sqlite3_errmsg(db->GetHandle()) : nullptr;
}

}  // namespace

CSqliteStatement::CSqliteStatement() {}

CSqliteStatement::CSqliteStatement(CSqliteDatabaseReference* db, CSqliteStatementReference* stmt)
    : m_holds(db, stmt) {}

bool CSqliteStatement::CheckDatabase() const {
  return sqliteinternal::Check(sqliteholds::Usable(m_holds.db()), "No Database opened");
}

bool CSqliteStatement::CheckStmt() const {
  return sqliteinternal::Check(sqliteholds::Usable(m_holds.ref()), "Statement not accessible");
}

// Tests the same as both checks together, but passes on no error message.
bool CSqliteStatement::IsOk() const { return sqliteholds::Usable(m_holds.db()) && sqliteholds::Usable(m_holds.ref()); }

int CSqliteStatement::ExecuteUpdate() {
  if (!CheckDatabase() || !CheckStmt()) return -1;
  sqlite3_stmt* stmt = m_holds.ref()->GetHandle();
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE) {
    int changes = sqlite3_changes(m_holds.db()->GetHandle());
    rc = sqlite3_reset(stmt);
    // A failing reset is recorded, yet the count is still returned because the step had already
    // finished.
    if (rc != SQLITE_OK) CSqliteDatabase::error(rc, messageOf(m_holds.db()));
    return changes;
  }
  // A SELECT stops here with a row: not an update.
  rc = sqlite3_reset(stmt);
  // After a failed step sqlite3_reset returns that step's error code, which is why its result is
  // the one recorded.
  CSqliteDatabase::error(rc, messageOf(m_holds.db()));
  return -1;
}

// Takes the first step here and passes the outcome on as the eof flag: SQLITE_DONE gives an empty
// set, SQLITE_ROW one standing on its first row. Nothing is reset beforehand, so a statement left
// mid-result carries on with its next row; call Reset first to start over.
CSqliteRecordSet CSqliteStatement::ExecuteQuery() {
  if (!CheckDatabase() || !CheckStmt()) return CSqliteRecordSet();
  sqlite3_stmt* stmt = m_holds.ref()->GetHandle();
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) return CSqliteRecordSet(m_holds.db(), m_holds.ref(), rc == SQLITE_DONE);
  rc = sqlite3_reset(stmt);
  CSqliteDatabase::error(rc, messageOf(m_holds.db()));
  return CSqliteRecordSet();
}

int CSqliteStatement::ExecuteScalar() {
  int value = 0;
  {
    // The record set gives up its holds at the end of this block, before the statement is reset.
    CSqliteRecordSet records = ExecuteQuery();
    value = sqliteinternal::FirstColumnAsInt(records);
  }
  // Left mid-result the statement would refuse new bindings.
  if (sqliteholds::Usable(m_holds.ref())) sqlite3_reset(m_holds.ref()->GetHandle());
  return value;
}

int CSqliteStatement::GetParamCount() const {
  return CheckStmt() ? sqlite3_bind_parameter_count(m_holds.ref()->GetHandle()) : 0;
}

// The name includes its prefix, as in ":id". 0 means not found, since real parameters start at 1.
int CSqliteStatement::GetParamIndex(const char* name) const {
  return CheckStmt() && name ? sqlite3_bind_parameter_index(m_holds.ref()->GetHandle(), name) : 0;
}

// Null also for a nameless "?" parameter or an index out of range.
const char* CSqliteStatement::GetParamName(int index) const {
  return CheckStmt() ? sqlite3_bind_parameter_name(m_holds.ref()->GetHandle(), index) : nullptr;
}

// Records SQLite's code with the caller's fixed text instead of the connection's own message.
bool CSqliteStatement::bindResult(int rc, const char* message) {
  if (rc == SQLITE_OK) return true;
  CSqliteDatabase::error(rc, message);
  return false;
}

// The length -1 makes SQLite read up to the terminator; a null text binds NULL.
bool CSqliteStatement::Bind(int index, const char* text) {
  if (!CheckStmt()) return false;
  return bindResult(sqlite3_bind_text(m_holds.ref()->GetHandle(), index, text, -1, SQLITE_TRANSIENT),
                    "Error binding string param");
}

bool CSqliteStatement::Bind(int index, int value) {
  if (!CheckStmt()) return false;
  return bindResult(sqlite3_bind_int(m_holds.ref()->GetHandle(), index, value), "Error binding int param");
}

bool CSqliteStatement::Bind(int index, int64_t value) {
  if (!CheckStmt()) return false;
  return bindResult(sqlite3_bind_int64(m_holds.ref()->GetHandle(), index, value), "Error binding int64 param");
}

bool CSqliteStatement::Bind(int index, double value) {
  if (!CheckStmt()) return false;
  return bindResult(sqlite3_bind_double(m_holds.ref()->GetHandle(), index, value), "Error binding double param");
}

bool CSqliteStatement::Bind(int index, const unsigned char* bytes, int length) {
  if (!CheckStmt()) return false;
  return bindResult(sqlite3_bind_blob(m_holds.ref()->GetHandle(), index, bytes, length, SQLITE_TRANSIENT),
                    "Error binding blob param");
}

bool CSqliteStatement::BindBool(int index, bool value) {
  if (!CheckStmt()) return false;
  return bindResult(sqlite3_bind_int(m_holds.ref()->GetHandle(), index, value ? 1 : 0), "Error binding int param");
}

bool CSqliteStatement::BindNull(int index) {
  if (!CheckStmt()) return false;
  return bindResult(sqlite3_bind_null(m_holds.ref()->GetHandle(), index), "Error binding NULL param");
}

bool CSqliteStatement::BindZeroBlob(int index, int length) {
  if (!CheckStmt()) return false;
  return bindResult(sqlite3_bind_zeroblob(m_holds.ref()->GetHandle(), index, length), "Error binding zero blob param");
}

// Until the statement is reset, SQLite refuses these bindings too and the old values stay.
void CSqliteStatement::ClearBindings() {
  int count = GetParamCount();
  for (int i = 1; i <= count; ++i) BindNull(i);
}

const char* CSqliteStatement::GetSQL() const { return CheckStmt() ? sqlite3_sql(m_holds.ref()->GetHandle()) : nullptr; }

bool CSqliteStatement::IsReadOnly() const { return CheckStmt() && sqlite3_stmt_readonly(m_holds.ref()->GetHandle()) != 0; }

bool CSqliteStatement::IsBusy() const { return CheckStmt() && sqlite3_stmt_busy(m_holds.ref()->GetHandle()) != 0; }

// Bindings survive a reset. An error code here repeats the failure of the last step.
void CSqliteStatement::Reset() {
  if (!CheckStmt()) return;
  int rc = sqlite3_reset(m_holds.ref()->GetHandle());
  if (rc != SQLITE_OK) CSqliteDatabase::error(rc, messageOf(m_holds.db()));
}

void CSqliteStatement::Finalize() {
  if (sqliteholds::Usable(m_holds.ref())) {
    sqlite3_finalize(m_holds.ref()->GetHandle());
    // Copies and record sets share this holder: once invalid, it fails their checks and keeps the
    // last release from finalizing again.
    m_holds.ref()->Invalidate();
  }
  m_holds.Release();
}
