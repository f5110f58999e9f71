#include "sqlite/SqliteStatement.h"
#include <sqlite3.h>
#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteInternal.h"

namespace {

const char* messageOf(const CSqliteDatabaseReference* db) {
  return sqliteholds::Usable(db) ? sqlite3_errmsg(db->GetHandle()) : nullptr;
}

}  // namespace

CSqliteStatement::CSqliteStatement() : m_db(nullptr), m_stmt(nullptr) {}

CSqliteStatement::CSqliteStatement(CSqliteDatabaseReference* db, CSqliteStatementReference* stmt)
    : m_db(sqliteholds::Take(db)), m_stmt(sqliteholds::Take(stmt)) {}

CSqliteStatement::CSqliteStatement(const CSqliteStatement& other)
    : m_db(sqliteholds::Take(other.m_db)), m_stmt(sqliteholds::Take(other.m_stmt)) {}

CSqliteStatement& CSqliteStatement::operator=(const CSqliteStatement& other) {
  if (this == &other) return *this;
  CSqliteDatabaseReference* db = sqliteholds::Take(other.m_db);
  CSqliteStatementReference* stmt = sqliteholds::Take(other.m_stmt);
  releaseHolds();
  m_db = db;
  m_stmt = stmt;
  return *this;
}

CSqliteStatement::~CSqliteStatement() { releaseHolds(); }

void CSqliteStatement::releaseHolds() {
  sqliteholds::Release(m_stmt);
  sqliteholds::Release(m_db);
}

bool CSqliteStatement::CheckDatabase() const {
  if (sqliteholds::Usable(m_db)) return true;
  CSqliteDatabase::error(CSqliteDatabase::kDatabaseError, "No Database opened");
  return false;
}

bool CSqliteStatement::CheckStmt() const {
  if (sqliteholds::Usable(m_stmt)) return true;
  CSqliteDatabase::error(CSqliteDatabase::kDatabaseError, "Statement not accessible");
  return false;
}

bool CSqliteStatement::IsOk() const { return sqliteholds::Usable(m_db) && sqliteholds::Usable(m_stmt); }

int CSqliteStatement::ExecuteUpdate() {
  if (!CheckDatabase() || !CheckStmt()) return -1;
  sqlite3_stmt* stmt = m_stmt->GetHandle();
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE) {
    int changes = sqlite3_changes(m_db->GetHandle());
    rc = sqlite3_reset(stmt);
    if (rc != SQLITE_OK) CSqliteDatabase::error(rc, messageOf(m_db));
    return changes;
  }
  // A SELECT stops here with a row: not an update.
  rc = sqlite3_reset(stmt);
  CSqliteDatabase::error(rc, messageOf(m_db));
  return -1;
}

CSqliteRecordSet CSqliteStatement::ExecuteQuery() {
  if (!CheckDatabase() || !CheckStmt()) return CSqliteRecordSet();
  sqlite3_stmt* stmt = m_stmt->GetHandle();
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) return CSqliteRecordSet(m_db, m_stmt, rc == SQLITE_DONE);
  rc = sqlite3_reset(stmt);
  CSqliteDatabase::error(rc, messageOf(m_db));
  return CSqliteRecordSet();
}

int CSqliteStatement::ExecuteScalar() {
  int value = 0;
  {
    CSqliteRecordSet records = ExecuteQuery();
    value = sqliteinternal::FirstColumnAsInt(records);
  }
  // Left mid-result the statement would refuse new bindings.
  if (sqliteholds::Usable(m_stmt)) sqlite3_reset(m_stmt->GetHandle());
  return value;
}

int CSqliteStatement::GetParamCount() const {
  return CheckStmt() ? sqlite3_bind_parameter_count(m_stmt->GetHandle()) : 0;
}

int CSqliteStatement::GetParamIndex(const char* name) const {
  return CheckStmt() && name ? sqlite3_bind_parameter_index(m_stmt->GetHandle(), name) : 0;
}

const char* CSqliteStatement::GetParamName(int index) const {
  return CheckStmt() ? sqlite3_bind_parameter_name(m_stmt->GetHandle(), index) : nullptr;
}

bool CSqliteStatement::bindResult(int rc, const char* message) {
  if (rc == SQLITE_OK) return true;
  CSqliteDatabase::error(rc, message);
  return false;
}

bool CSqliteStatement::Bind(int index, const char* text) {
  if (!CheckStmt()) return false;
  return bindResult(sqlite3_bind_text(m_stmt->GetHandle(), index, text, -1, SQLITE_TRANSIENT),
                    "Error binding string param");
}

bool CSqliteStatement::Bind(int index, int value) {
  if (!CheckStmt()) return false;
  return bindResult(sqlite3_bind_int(m_stmt->GetHandle(), index, value), "Error binding int param");
}

bool CSqliteStatement::Bind(int index, int64_t value) {
  if (!CheckStmt()) return false;
  return bindResult(sqlite3_bind_int64(m_stmt->GetHandle(), index, value), "Error binding int64 param");
}

bool CSqliteStatement::Bind(int index, double value) {
  if (!CheckStmt()) return false;
  return bindResult(sqlite3_bind_double(m_stmt->GetHandle(), index, value), "Error binding double param");
}

bool CSqliteStatement::Bind(int index, const unsigned char* bytes, int length) {
  if (!CheckStmt()) return false;
  return bindResult(sqlite3_bind_blob(m_stmt->GetHandle(), index, bytes, length, SQLITE_TRANSIENT),
                    "Error binding blob param");
}

bool CSqliteStatement::BindBool(int index, bool value) {
  if (!CheckStmt()) return false;
  return bindResult(sqlite3_bind_int(m_stmt->GetHandle(), index, value ? 1 : 0), "Error binding int param");
}

bool CSqliteStatement::BindNull(int index) {
  if (!CheckStmt()) return false;
  return bindResult(sqlite3_bind_null(m_stmt->GetHandle(), index), "Error binding NULL param");
}

bool CSqliteStatement::BindZeroBlob(int index, int length) {
  if (!CheckStmt()) return false;
  return bindResult(sqlite3_bind_zeroblob(m_stmt->GetHandle(), index, length), "Error binding zero blob param");
}

void CSqliteStatement::ClearBindings() {
  int count = GetParamCount();
  for (int i = 1; i <= count; ++i) BindNull(i);
}

const char* CSqliteStatement::GetSQL() const { return CheckStmt() ? sqlite3_sql(m_stmt->GetHandle()) : nullptr; }

bool CSqliteStatement::IsReadOnly() const { return CheckStmt() && sqlite3_stmt_readonly(m_stmt->GetHandle()) != 0; }

bool CSqliteStatement::IsBusy() const { return CheckStmt() && sqlite3_stmt_busy(m_stmt->GetHandle()) != 0; }

void CSqliteStatement::Reset() {
  if (!CheckStmt()) return;
  int rc = sqlite3_reset(m_stmt->GetHandle());
  if (rc != SQLITE_OK) CSqliteDatabase::error(rc, messageOf(m_db));
}

void CSqliteStatement::Finalize() {
  if (sqliteholds::Usable(m_stmt)) {
    sqlite3_finalize(m_stmt->GetHandle());
    m_stmt->Invalidate();
  }
  releaseHolds();
}
