// The data database: one SQLite connection whose pages the page codec enciphers with the key
// given at open. Nothing here throws: a failure is recorded in one process-wide last-error text
// (GetLastError) and the operation returns its neutral value. The key is handed to the codec
// and never kept, logged or put into SQL text.
#pragma once
#include <cstdint>
#include "sqlite/SqliteRecordSet.h"
#include "sqlite/SqliteReference.h"
#include "sqlite/SqliteStatement.h"
#include "sqlite/StatementBuffer.h"

class CSqliteDatabase {
public:
  // The wrapper's own result code ("DATABASE_ERROR").
  static constexpr int kDatabaseError = 1000;
  // Read-write plus create.
  static constexpr int kDefaultOpenFlags = 6;

  CSqliteDatabase();
  ~CSqliteDatabase();  // as Close() without the delete
  CSqliteDatabase(const CSqliteDatabase&) = delete;
  CSqliteDatabase& operator=(const CSqliteDatabase&) = delete;

  static void Initialize();
  static void Shutdown();
  // A new open database object, or null (error recorded). An empty or null key opens a plain
  // database; a wrong key is only noticed by the first statement.
  static CSqliteDatabase* Create(const char* path, const char* key, int flags = kDefaultOpenFlags);
  static const char* GetVersion();
  static const char* GetSourceId();
  static void error(int code, const char* message);
  static const char* ErrorCodeAsString(int code);
  static const char* GetLastError();

  bool IsOpen() const;
  // Closes the connection (or leaves it to the last record set or statement that still uses
  // it) and deletes this object.
  void Close();

  CSqliteRecordSet* Execute(const char* sql);
  CSqliteRecordSet* Execute(const CStatementBuffer& sql) { return Execute(sql.Text()); }
  CSqliteRecordSet ExecuteQuery(const char* sql);
  CSqliteRecordSet ExecuteQuery(const CStatementBuffer& sql) { return ExecuteQuery(sql.Text()); }
  int ExecuteScalar(const char* sql);
  int ExecuteScalar(const CStatementBuffer& sql) { return ExecuteScalar(sql.Text()); }
  int ExecuteUpdate(const char* sql, bool saveRollbackState = false);
  int ExecuteUpdate(const CStatementBuffer& sql) { return ExecuteUpdate(sql.Text(), false); }

  // Re-enciphers the database under a new key; an empty key leaves it plain. False (error
  // recorded) when the database could not be moved to the new key.
  bool ReKey(const char* newKey);
  void SetBusyTimeout(int milliseconds);
  sqlite3_stmt* Prepare(const char* sql);
  sqlite3* GetDatabaseHandle() const;
  bool CheckDatabase() const;

  // Prepared statements and transactions.
  CSqliteStatement PrepareStatement(const char* sql);
  CSqliteStatement PrepareStatement(const CStatementBuffer& sql) { return PrepareStatement(sql.Text()); }
  enum TransactionType { kPlain = 0, kDeferred = 1, kImmediate = 2, kExclusive = 3 };
  void Begin(int transactionType = kPlain);
  void Commit();
  void Rollback(const char* savepointName = nullptr);
  int QueryRollbackState() const { return m_rollbackState; }
  void Savepoint(const char* name);
  void ReleaseSavepoint(const char* name);
  bool GetAutoCommit() const;
  void Vacuum();
  int64_t GetLastRowId() const;

private:
  bool open(const char* path, const char* key, int flags);
  // Extended codes and the busy timeout, applied to every handle this object opens.
  bool configure(sqlite3* handle);
  void closeConnection();
  // The record set's statement and eof state for one statement stepped once; false on error.
  bool executeStep(const char* sql, CSqliteStatementReference*& stmt, bool& eof);

  CSqliteDatabaseReference* m_connection;
  bool m_isEncrypted;
  bool m_isOpen;
  int m_busyTimeoutMs;
  int m_rollbackState;
  int m_backupPageCount;
  int m_openFlags;
};
