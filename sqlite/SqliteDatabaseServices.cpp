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

void CSqliteDatabase::Begin(int transactionType) {
  switch (transactionType) {
    case kDeferred: ExecuteUpdate("begin deferred transaction"); break;
    case kImmediate: ExecuteUpdate("begin immediate transaction"); break;
    case kExclusive: ExecuteUpdate("begin exclusive transaction"); break;
    default: ExecuteUpdate("begin transaction"); break;
  }
}

void CSqliteDatabase::Commit() { ExecuteUpdate("commit transaction"); }

// Savepoint names are quoted as identifiers: a name can then never end the statement.
void CSqliteDatabase::Rollback(const char* savepointName) {
  if (!savepointName) {
    ExecuteUpdate("rollback transaction", true);
    return;
  }
  CStatementBuffer sql;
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
  sql.Format("release savepoint \"%w\"", name ? name : "");
  ExecuteUpdate(sql);
}

bool CSqliteDatabase::GetAutoCommit() const {
  return CheckDatabase() && sqlite3_get_autocommit(m_connection->GetHandle()) != 0;
}

void CSqliteDatabase::Vacuum() { ExecuteUpdate("vacuum"); }

int64_t CSqliteDatabase::GetLastRowId() const {
  return CheckDatabase() ? sqlite3_last_insert_rowid(m_connection->GetHandle()) : 0;
}
