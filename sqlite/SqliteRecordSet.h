// A forward cursor over the rows of one statement. The executing call has already taken the
// first step: the first NextRow() only reports it, so "while (rs->NextRow())" visits every row.
// Holds the connection and the statement; copies share the cursor. Never throws: a failed check
// records the last-error text and the getter returns its neutral value (a NULL column).
#pragma once
#include <cstdint>
#include "sqlite/SqliteRecord.h"
#include "sqlite/SqliteReference.h"

class CSqliteRecordSet {
public:
  CSqliteRecordSet();  // no statement: not OK, at eof
  CSqliteRecordSet(CSqliteDatabaseReference* db, CSqliteStatementReference* stmt, bool eof);

  // Destroys a record set made on the heap by CSqliteDatabase::Execute.
  void Release();

  int GetColumnCount() const;
  // Exact, case-sensitive match; -1 (and the error recorded) for an unknown or null name.
  int FindColumnIndex(const char* name) const;
  const char* GetColumnName(int column) const;
  const char* GetDeclaredColumnType(int column) const;
  const char* GetDatabaseName(int column) const;
  const char* GetTableName(int column) const;
  const char* GetOriginName(int column) const;
  // Storage class in the current row: 1 integer, 2 float, 3 text, 4 blob, 5 null.
  int GetColumnType(int column) const;

  // By index or by name; an unknown column reads as NULL.
  const char* GetAsString(int column) const;
  const char* GetAsString(const char* name) const;
  int GetInt(int column, int nullValue = 0) const;
  int GetInt(const char* name, int nullValue = 0) const;
  int64_t GetInt64(int column, int64_t nullValue = 0) const;
  int64_t GetInt64(const char* name, int64_t nullValue = 0) const;
  double GetDouble(int column, double nullValue = 0) const;
  double GetDouble(const char* name, double nullValue = 0) const;
  const char* GetString(int column, const char* nullValue = nullptr) const;
  const char* GetString(const char* name, const char* nullValue = nullptr) const;
  // The bytes belong to SQLite and stay valid until the cursor moves.
  const unsigned char* GetBlob(int column, int& length) const;
  const unsigned char* GetBlob(const char* name, int& length) const;
  bool GetBool(int column) const;
  bool GetBool(const char* name) const;
  bool IsNull(int column) const;
  bool IsNull(const char* name) const;

  bool Eof() const;
  bool CursorMoved() const;
  bool NextRow();
  void Finalize();
  const char* GetSQL() const;
  bool IsOk() const;
  bool CheckStmt() const;
  CSqliteRecord CreateRecord() const;

private:
  // The statement when the column is readable; null (error recorded) otherwise.
  sqlite3_stmt* columnStatement(int column) const;
  const char* columnText(int column, const char* (*describe)(sqlite3_stmt*, int)) const;
  int indexOf(const char* name) const;

  CSqliteHolds<CSqliteStatementReference> m_holds;
  bool m_eof;
  bool m_first;
  int m_columnCount;
};
