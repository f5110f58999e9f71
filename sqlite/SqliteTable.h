// A whole result held in memory as text (sqlite3_get_table), read row by row with its own
// locale-independent converters. Moving hands the result over; there are no copies.
#pragma once
#include <cstdint>

class CSqliteTable {
public:
  CSqliteTable();
  CSqliteTable(char** results, int rows, int columns);  // takes the result array
  CSqliteTable(CSqliteTable&& other) noexcept;
  CSqliteTable& operator=(CSqliteTable&& other) noexcept;
  CSqliteTable(const CSqliteTable&) = delete;
  CSqliteTable& operator=(const CSqliteTable&) = delete;
  virtual ~CSqliteTable();

  void Finalize();
  int GetColumnCount() const;
  int GetRowCount() const;
  const char* GetColumnName(int column) const;
  // Selects the current row; outside the rows records "Invalid row index" and keeps the row.
  void SetRow(int row);
  // Exact match; -1 (and "Invalid field name" recorded) for an unknown name.
  int FindColumnIndex(const char* name) const;

  // On the current row; an unknown column reads as NULL, and NULL gives the default.
  const char* GetAsString(int column) const;
  const char* GetAsString(const char* name) const;
  bool IsNull(int column) const;
  bool IsNull(const char* name) const;
  int GetInt(int column, int nullValue = 0) const;
  int GetInt(const char* name, int nullValue = 0) const;
  int64_t GetInt64(int column, int64_t nullValue = 0) const;
  int64_t GetInt64(const char* name, int64_t nullValue = 0) const;
  double GetDouble(int column, double nullValue = 0) const;
  double GetDouble(const char* name, double nullValue = 0) const;
  const char* GetString(int column, const char* nullValue = nullptr) const;
  const char* GetString(const char* name, const char* nullValue = nullptr) const;
  bool GetBool(int column) const;
  bool GetBool(const char* name) const;

  bool IsOk() const { return m_results != nullptr; }
  bool CheckResults() const;

  // An optional '-' then decimal digits only (wrapping in 64 bits); anything else gives the
  // default; "" and "-" give 0.
  static int64_t ConvertStringToint64(const char* text, int64_t defaultValue);
  // Decimal text with an optional fraction and exponent, whatever the locale; at most 18
  // significant digits count.
  static double ConvertStringToDouble(const char* text);

private:
  // The cell text, or null for NULL, an unknown column or no results (error recorded).
  bool cell(int column, const char*& text) const;

  int m_columns;
  int m_rows;
  int m_currentRow;
  char** m_results;
};
