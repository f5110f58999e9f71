// The data database: one SQLite connection whose pages the page codec enciphers with the key
// given at open. Nothing here throws: a failure is recorded in the calling thread's last-error
// text (GetLastError) and the operation returns its neutral value. The key is handed to the codec
// and never kept, logged or put into SQL text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "sqlite/SqliteBlob.h"
#include "sqlite/SqliteFunction.h"
#include "sqlite/SqliteRecordSet.h"
#include "sqlite/SqliteReference.h"
#include "sqlite/SqliteStatement.h"
#include "sqlite/SqliteTable.h"
#include "sqlite/StatementBuffer.h"

// Told after each step of a backup or restore; false stops it (and it then fails).
class CSqliteBackupProgress {
public:
  virtual ~CSqliteBackupProgress() {}
  virtual bool Progress(int totalPages, int remainingPages) = 0;
};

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
  // The calling thread's last error; valid until that thread records the next one.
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
  // recorded) when the database could not be moved to the new key. Between plain and enciphered
  // the file is rewritten and reopened, so no record set, statement or BLOB may be open.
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

  // Schema and engine questions.
  // The table name is a LIKE pattern ('_' and '%' match, ASCII case ignored).
  bool TableExists(const char* tableName, const char* databaseName = nullptr);
  // Appends the name of every attached database that has the table.
  bool TableExists(const char* tableName, std::vector<std::string>& databaseNames);
  void GetDatabaseList(std::vector<std::string>& databaseNames);
  void GetDatabaseList(std::vector<std::string>& databaseNames, std::vector<std::string>& databaseFiles);
  const char* GetDatabaseFilename(const char* databaseName);
  bool EnableForeignKeySupport(bool enable);
  bool IsForeignKeySupportEnabled();
  static bool CheckSyntax(const char* sql);
  static bool CheckSyntax(const CStatementBuffer& sql) { return CheckSyntax(sql.Text()); }
  void Interrupt();
  void ReleaseMemory();
  // Limit ids 0 to 9; any other gives -1.
  int GetLimit(int limitId) const;
  int SetLimit(int limitId, int value);  // the previous value
  static const char* LimitTypeToString(int limitId);
  static void SetSharedCache(bool enable);
  static bool CompileOptionUsed(const char* name);
  static const char* GetCompileOptionName(int index);
  bool WriteAheadLogCheckpoint(const char* databaseName, int mode = 0, int* logFrames = nullptr,
                               int* checkpointedFrames = nullptr);
  bool AutoWriteAheadLogCheckpoint(int frames);

  // Copies between this connection and another file, a number of pages per step. A busy
  // database is waited for a few seconds at most; a stopped copy fails.
  void SetBackupRestorePageCount(int pages) { m_backupPageCount = pages; }
  bool Backup(const char* targetFile, const char* key = nullptr, const char* databaseName = "main");
  bool Backup(CSqliteBackupProgress& progress, const char* targetFile, const char* key = nullptr,
              const char* databaseName = "main");
  // The source file must exist; this connection's database is replaced by its content.
  bool Restore(const char* sourceFile, const char* key = nullptr, const char* databaseName = "main");
  bool Restore(CSqliteBackupProgress& progress, const char* sourceFile, const char* key = nullptr,
               const char* databaseName = "main");

  // Whole results, user functions, the authorizer, hooks and BLOBs. The objects handed over
  // must outlive their registration.
  CSqliteTable GetTable(const char* sql);
  CSqliteTable GetTable(const CStatementBuffer& sql) { return GetTable(sql.Text()); }
  bool CreateFunction(const char* name, int argCount, CScalarFunction& function);
  bool CreateFunction(const char* name, int argCount, CAggregateFunction& function);
  bool SetAuthorizer(CAuthorizer& authorizer);
  void SetCommitHook(CSqliteDatabaseHook* hook);
  void SetRollbackHook(CSqliteDatabaseHook* hook);
  void SetUpdateHook(CSqliteDatabaseHook* hook);
  void SetWriteAheadLogHook(CSqliteDatabaseHook* hook);
  CSqliteBlob GetBlob(int64_t rowId, const char* columnName, const char* tableName,
                      const char* databaseName = "main", bool writable = true);
  CSqliteBlob GetReadOnlyBlob(int64_t rowId, const char* columnName, const char* tableName,
                              const char* databaseName = "main") {
    return GetBlob(rowId, columnName, tableName, databaseName, false);
  }
  CSqliteBlob GetWritableBlob(int64_t rowId, const char* columnName, const char* tableName,
                              const char* databaseName = "main") {
    return GetBlob(rowId, columnName, tableName, databaseName, true);
  }

private:
  struct FunctionRegistration {
    std::string name;
    int argCount;
    CScalarFunction* scalar;
    CAggregateFunction* aggregate;
  };

  bool open(const char* path, const char* key, int flags);
  // The busy timeout and every registration, applied to each handle this object opens.
  bool configure(sqlite3* handle);
  bool registerFunction(const char* name, int argCount, CScalarFunction* scalar, CAggregateFunction* aggregate);
  void setHook(int kind, CSqliteDatabaseHook* hook);
  enum class CopyDirection { kBackup, kRestore };
  bool copyDatabase(CopyDirection direction, CSqliteBackupProgress* progress, const char* file, const char* key,
                    const char* databaseName);
  // Plain to enciphered and back: the codec cannot do it in place.
  bool reKeyByExport(const char* newKey);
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
  std::vector<FunctionRegistration> m_functions;
  CAuthorizer* m_authorizer;
  CSqliteDatabaseHook* m_hooks[4];  // by sqliteinternal::HookKind
};
