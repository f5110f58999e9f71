// A prepared statement with bound parameters. Holds the connection and the statement; copies
// share them, and the record sets it returns share the statement. Failures are recorded in the
// database's last-error text.
#pragma once
#include <cstdint>
#include "sqlite/SqliteRecordSet.h"
#include "sqlite/SqliteReference.h"

class CSqliteStatement {
public:
  CSqliteStatement();
  CSqliteStatement(CSqliteDatabaseReference* db, CSqliteStatementReference* stmt);

  // Rows changed, or -1; the statement is reset either way, ready for new bindings.
  int ExecuteUpdate();
  CSqliteRecordSet ExecuteQuery();
  // The first column of the first row as an integer (0 without a row); resets the statement.
  int ExecuteScalar();

  int GetParamCount() const;
  int GetParamIndex(const char* name) const;
  const char* GetParamName(int index) const;

  // Texts and bytes are copied by SQLite. Parameters count from 1.
  bool Bind(int index, const char* text);
  bool Bind(int index, int value);
  bool Bind(int index, int64_t value);
  bool Bind(int index, double value);
  bool Bind(int index, const unsigned char* bytes, int length);
  bool BindBool(int index, bool value);
  bool BindNull(int index);
  bool BindZeroBlob(int index, int length);
  void ClearBindings();

  const char* GetSQL() const;
  bool IsReadOnly() const;
  bool IsBusy() const;
  void Reset();
  void Finalize();
  bool IsOk() const;
  bool CheckDatabase() const;
  bool CheckStmt() const;

private:
  bool bindResult(int rc, const char* message);

  CSqliteHolds<CSqliteStatementReference> m_holds;
};
