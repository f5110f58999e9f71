/*
 * Walks the rows of a prepared statement and reads their columns by index or by name. The set is
 * handed a statement already stepped once, with eof telling whether that step found a row, so
 * NextRow must be called before the first row too. Index getters pass through columnStatement,
 * which checks the statement and the range; name getters turn the name into an index first. A
 * failed step or Finalize ends the statement and invalidates the shared reference, after which the
 * getters return their defaults.
 */
#include "sqlite/SqliteRecordSet.h"
#include <sqlite3.h>
#include <cstring>
#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteInternal.h"
#include "sqlite/SqliteRecord.h"

CSqliteRecordSet::CSqliteRecordSet() : m_eof(true), m_first(true), m_columnCount(0) {}

// The column count is read once here and serves as the upper bound for later index checks.
CSqliteRecordSet::CSqliteRecordSet(CSqliteDatabaseReference* db, CSqliteStatementReference* stmt, bool eof)
    : m_holds(db, stmt),
      m_eof(eof),
      m_first(true),
      m_columnCount(sqliteholds::Usable(stmt) ? sqlite3_column_count(stmt->GetHandle()) : 0) {}

// The set must have been created with new, and must not be touched after this call.
void CSqliteRecordSet::Release() { delete this; }

bool CSqliteRecordSet::CheckStmt() const {
  return sqliteinternal::Check(sqliteholds::Usable(m_holds.ref()), "Statement not accessible");
}

// Also asks for a usable connection and, unlike CheckStmt, records no error.
bool CSqliteRecordSet::IsOk() const { return sqliteholds::Usable(m_holds.db()) && sqliteholds::Usable(m_holds.ref()); }

// No error recorded: asking a failed record set for its width must not hide why it failed.
int CSqliteRecordSet::GetColumnCount() const { return sqliteholds::Usable(m_holds.ref()) ? m_columnCount : 0; }

// Compares case-sensitively and returns the first match: with two columns named id, the second can
// be reached only by index.
int CSqliteRecordSet::indexOf(const char* name) const {
  if (name && CheckStmt()) {
    sqlite3_stmt* stmt = m_holds.ref()->GetHandle();
    for (int i = 0; i < m_columnCount; ++i) {
      const char* columnName = sqlite3_column_name(stmt, i);
      if (columnName && std::strcmp(name, columnName) == 0) return i;
    }
  }
  return -1;
}

// Scans the names on each call, so a loop over many rows does better to look the index up once and
// use the index getters.
int CSqliteRecordSet::FindColumnIndex(const char* name) const {
  int index = indexOf(name);
  if (index < 0) CSqliteDatabase::error(CSqliteDatabase::kDatabaseError, "Invalid field index");
  return index;
}

// Null means the failure is already recorded, so callers just return their default. This is also
// where the -1 of an unknown name is caught.
sqlite3_stmt* CSqliteRecordSet::columnStatement(int column) const {
  if (!CheckStmt()) return nullptr;
  if (column < 0 || column >= m_columnCount) {
    CSqliteDatabase::error(CSqliteDatabase::kDatabaseError, "Invalid field index");
    return nullptr;
  }
  return m_holds.ref()->GetHandle();
}

// The returned text belongs to SQLite and does not outlive the statement. It is null where SQLite
// has no answer, such as the declared type of the expression a + 1.
const char* CSqliteRecordSet::columnText(int column, const char* (*describe)(sqlite3_stmt*, int)) const {
  sqlite3_stmt* stmt = columnStatement(column);
  return stmt ? describe(stmt, column) : nullptr;
}

const char* CSqliteRecordSet::GetColumnName(int column) const { return columnText(column, sqlite3_column_name); }
const char* CSqliteRecordSet::GetDeclaredColumnType(int column) const {
  return columnText(column, sqlite3_column_decltype);
}
// This and the table and origin names need an SQLite built with SQLITE_ENABLE_COLUMN_METADATA. For
// SELECT id AS k the origin name is id, while GetColumnName gives k.
const char* CSqliteRecordSet::GetDatabaseName(int column) const {
  return columnText(column, sqlite3_column_database_name);
}
const char* CSqliteRecordSet::GetTableName(int column) const { return columnText(column, sqlite3_column_table_name); }
const char* CSqliteRecordSet::GetOriginName(int column) const { return columnText(column, sqlite3_column_origin_name); }

// Ask for the type before reading the value in another form: once SQLite has converted a column,
// its reported type is undefined.
int CSqliteRecordSet::GetColumnType(int column) const {
  sqlite3_stmt* stmt = columnStatement(column);
  return stmt ? sqlite3_column_type(stmt, column) : SQLITE_NULL;
}

bool CSqliteRecordSet::IsNull(int column) const { return GetColumnType(column) == SQLITE_NULL; }

// The pointer is valid until the next NextRow, Finalize or conversion of the same column. A NULL
// column gives null.
const char* CSqliteRecordSet::GetAsString(int column) const {
  sqlite3_stmt* stmt = columnStatement(column);
  return stmt ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)) : nullptr;
}

// nullValue stands for a NULL column as well as for a bad index or statement; only the latter two
// record an error. Values beyond 32 bits lose their high bits, so 4294967297 reads as 1; use
// GetInt64 for those.
int CSqliteRecordSet::GetInt(int column, int nullValue) const {
  sqlite3_stmt* stmt = columnStatement(column);
  if (!stmt || sqlite3_column_type(stmt, column) == SQLITE_NULL) return nullValue;
  return sqlite3_column_int(stmt, column);
}

int64_t CSqliteRecordSet::GetInt64(int column, int64_t nullValue) const {
  sqlite3_stmt* stmt = columnStatement(column);
  if (!stmt || sqlite3_column_type(stmt, column) == SQLITE_NULL) return nullValue;
  return sqlite3_column_int64(stmt, column);
}

double CSqliteRecordSet::GetDouble(int column, double nullValue) const {
  sqlite3_stmt* stmt = columnStatement(column);
  if (!stmt || sqlite3_column_type(stmt, column) == SQLITE_NULL) return nullValue;
  return sqlite3_column_double(stmt, column);
}

const char* CSqliteRecordSet::GetString(int column, const char* nullValue) const {
  sqlite3_stmt* stmt = columnStatement(column);
  if (!stmt || sqlite3_column_type(stmt, column) == SQLITE_NULL) return nullValue;
  return reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
}

const unsigned char* CSqliteRecordSet::GetBlob(int column, int& length) const {
  length = 0;
  sqlite3_stmt* stmt = columnStatement(column);
  if (!stmt) return nullptr;
  // Bytes before length, since the first call may convert the value and change its size. NULL and
  // an empty blob both come back as null with length 0.
  const unsigned char* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, column));
  length = sqlite3_column_bytes(stmt, column);
  return bytes;
}

// Goes through the integer conversion, so 0.5 and the text 'true' both read as false.
bool CSqliteRecordSet::GetBool(int column) const { return GetInt(column, 0) != 0; }

// An unknown name gives -1, which every index getter reads as a NULL column.
const char* CSqliteRecordSet::GetAsString(const char* name) const { return GetAsString(FindColumnIndex(name)); }
int CSqliteRecordSet::GetInt(const char* name, int nullValue) const { return GetInt(FindColumnIndex(name), nullValue); }
int64_t CSqliteRecordSet::GetInt64(const char* name, int64_t nullValue) const {
  return GetInt64(FindColumnIndex(name), nullValue);
}
double CSqliteRecordSet::GetDouble(const char* name, double nullValue) const {
  return GetDouble(FindColumnIndex(name), nullValue);
}
const char* CSqliteRecordSet::GetString(const char* name, const char* nullValue) const {
  return GetString(FindColumnIndex(name), nullValue);
}
const unsigned char* CSqliteRecordSet::GetBlob(const char* name, int& length) const {
  return GetBlob(FindColumnIndex(name), length);
}
bool CSqliteRecordSet::GetBool(const char* name) const { return GetBool(FindColumnIndex(name)); }
bool CSqliteRecordSet::IsNull(const char* name) const { return IsNull(FindColumnIndex(name)); }

// False before the first NextRow if there is a row to read, and still false on the last row: it
// turns true only when a step finds no more.
bool CSqliteRecordSet::Eof() const { return !sqliteholds::Usable(m_holds.ref()) || m_eof; }

// Also true after NextRow on an empty set, since the first call clears m_first whatever it
// returns.
bool CSqliteRecordSet::CursorMoved() const { return !m_first; }

bool CSqliteRecordSet::NextRow() {
  if (!CheckStmt()) return false;
  // The first row is already loaded, so stepping here would skip it. With two rows the calls go:
  // no step and true, step and true, step and false.
  if (m_first) {
    m_first = false;
    return !m_eof;
  }
  // Stepping a finished statement again could restart the query from its first row.
  if (m_eof) return false;
  sqlite3_stmt* stmt = m_holds.ref()->GetHandle();
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) return true;
  m_eof = true;
  if (rc == SQLITE_DONE) return false;
  // Finalizing returns the code of the failed step and leaves its message on the connection, where
  // it is read just below. The handle is dead from here on, so the reference is invalidated at
  // once.
  rc = sqlite3_finalize(stmt);
  m_holds.ref()->Invalidate();
  CSqliteDatabase::error(rc, sqliteholds::Usable(m_holds.db()) ? sqlite3_errmsg(m_holds.db()->GetHandle()) : nullptr);
  return false;
}

// Frees the handle only if nobody has done so yet, and invalidates the reference before letting go
// of it so that the dead handle is not used through it.
void CSqliteRecordSet::Finalize() {
  if (sqliteholds::Usable(m_holds.ref())) {
    sqlite3_finalize(m_holds.ref()->GetHandle());
    m_holds.ref()->Invalidate();
  }
  m_eof = true;
  m_holds.Release();
}

// The text as prepared, with placeholders rather than bound values; it is gone once the statement
// is finalized.
const char* CSqliteRecordSet::GetSQL() const { return CheckStmt() ? sqlite3_sql(m_holds.ref()->GetHandle()) : nullptr; }

// Call it after NextRow has returned true, as it copies whatever row the statement is on.
CSqliteRecord CSqliteRecordSet::CreateRecord() const { return CSqliteRecord(*this); }
