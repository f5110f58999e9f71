/*
 * Reads cells out of the flat text array that sqlite3_get_table produces and converts them to
 * numbers on request. The typed getters go through GetAsString to cell, which checks the column
 * and the current row and finds the entry. The name overloads first turn the name into an index.
 * The object owns the array: moving hands it over, and Finalize or the destructor frees it, which
 * also ends the life of the text pointers handed out earlier.
 */
#include "sqlite/SqliteTable.h"
#include <sqlite3.h>
#include <cstdlib>
#include <cstring>
#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteInternal.h"

CSqliteTable::CSqliteTable() : m_columns(0), m_rows(0), m_currentRow(0), m_results(nullptr) {}

CSqliteTable::CSqliteTable(char** results, int rows, int columns)
    : m_columns(columns), m_rows(rows), m_currentRow(0), m_results(results) {}

CSqliteTable::CSqliteTable(CSqliteTable&& other) noexcept
    : m_columns(other.m_columns), m_rows(other.m_rows), m_currentRow(other.m_currentRow), m_results(other.m_results) {
  // The source must let go of the array, or both destructors would free it.
  other.m_results = nullptr;
  other.m_rows = other.m_columns = other.m_currentRow = 0;
}

CSqliteTable& CSqliteTable::operator=(CSqliteTable&& other) noexcept {
  // Without this test a self-move would free the array and then lose it.
  if (this == &other) return *this;
  Finalize();
  m_columns = other.m_columns;
  m_rows = other.m_rows;
  m_currentRow = other.m_currentRow;
  m_results = other.m_results;
  other.m_results = nullptr;
  other.m_rows = other.m_columns = other.m_currentRow = 0;
  return *this;
}

CSqliteTable::~CSqliteTable() { Finalize(); }

// May be called repeatedly. The counts keep their old values; the null array is what makes
// CheckResults turn the getters away.
void CSqliteTable::Finalize() {
  if (m_results) sqlite3_free_table(m_results);
  m_results = nullptr;
}

bool CSqliteTable::CheckResults() const { return sqliteinternal::Check(m_results != nullptr, "Null Results pointer"); }

int CSqliteTable::GetColumnCount() const { return CheckResults() ? m_columns : 0; }
int CSqliteTable::GetRowCount() const { return CheckResults() ? m_rows : 0; }

const char* CSqliteTable::GetColumnName(int column) const {
  if (!CheckResults()) return nullptr;
  if (column < 0 || column >= m_columns) {
    CSqliteDatabase::error(CSqliteDatabase::kDatabaseError, "Invalid field index");
    return nullptr;
  }
  // The names are the first m_columns entries, so the column alone is the index.
  return m_results[column];
}

void CSqliteTable::SetRow(int row) {
  if (!CheckResults()) return;
  // Three rows accept 0 to 2; an empty result accepts no row at all.
  if (row < 0 || row >= m_rows) {
    CSqliteDatabase::error(CSqliteDatabase::kDatabaseError, "Invalid row index");
    return;
  }
  m_currentRow = row;
}

int CSqliteTable::FindColumnIndex(const char* name) const {
  if (!CheckResults()) return -1;
  // A null name skips the loop and ends like an unknown one. Among duplicate names the first
  // column wins.
  for (int i = 0; name && i < m_columns; ++i)
    if (m_results[i] && std::strcmp(name, m_results[i]) == 0) return i;
  CSqliteDatabase::error(CSqliteDatabase::kDatabaseError, "Invalid field name");
  return -1;
}

// True with a null text is a real SQL NULL; false means there was nothing to read. With 3 columns,
// current row 1 and column 2, the entry is (1 + 1) * 3 + 2 = 8.
bool CSqliteTable::cell(int column, const char*& text) const {
  text = nullptr;
  if (!CheckResults()) return false;
  // The row test matters for an empty result, where the initial row 0 is already past the end.
  if (column < 0 || column >= m_columns || m_currentRow >= m_rows) {
    CSqliteDatabase::error(CSqliteDatabase::kDatabaseError, "Invalid field index");
    return false;
  }
  // Row 0 of the array holds the column names.
  text = m_results[(m_currentRow + 1) * m_columns + column];
  return true;
}

const char* CSqliteTable::GetAsString(int column) const {
  const char* text;
  cell(column, text);
  return text;
}

// Also true for an unknown column or a freed result, since GetAsString returns null for those as
// well.
bool CSqliteTable::IsNull(int column) const { return GetAsString(column) == nullptr; }

// Lenient, unlike GetInt64: atol stops at the first character that does not fit, so "12.5" gives
// 12 here but the default there.
int CSqliteTable::GetInt(int column, int nullValue) const {
  const char* text = GetAsString(column);
  return text ? static_cast<int>(std::atol(text)) : nullValue;
}

int64_t CSqliteTable::GetInt64(int column, int64_t nullValue) const {
  const char* text = GetAsString(column);
  return text ? ConvertStringToint64(text, nullValue) : nullValue;
}

double CSqliteTable::GetDouble(int column, double nullValue) const {
  const char* text = GetAsString(column);
  return text ? ConvertStringToDouble(text) : nullValue;
}

const char* CSqliteTable::GetString(int column, const char* nullValue) const {
  const char* text = GetAsString(column);
  return text ? text : nullValue;
}

// Goes by the integer value, so NULL and texts such as "true" or "0.5" read as false.
bool CSqliteTable::GetBool(int column) const { return GetInt(column, 0) != 0; }

// An unknown name becomes index -1, which cell refuses, so the name overloads end in the same null
// or default as a bad index.
const char* CSqliteTable::GetAsString(const char* name) const { return GetAsString(FindColumnIndex(name)); }
bool CSqliteTable::IsNull(const char* name) const { return IsNull(FindColumnIndex(name)); }
int CSqliteTable::GetInt(const char* name, int nullValue) const { return GetInt(FindColumnIndex(name), nullValue); }
int64_t CSqliteTable::GetInt64(const char* name, int64_t nullValue) const {
  return GetInt64(FindColumnIndex(name), nullValue);
}
double CSqliteTable::GetDouble(const char* name, double nullValue) const {
  return GetDouble(FindColumnIndex(name), nullValue);
}
const char* CSqliteTable::GetString(const char* name, const char* nullValue) const {
  return GetString(FindColumnIndex(name), nullValue);
}
bool CSqliteTable::GetBool(const char* name) const { return GetBool(FindColumnIndex(name)); }

int64_t CSqliteTable::ConvertStringToint64(const char* text, int64_t defaultValue) {
  if (!text) return defaultValue;
  bool negative = *text == '-';
  if (negative) ++text;
  uint64_t value = 0;  // unsigned: overflow wraps instead of being undefined
  for (; *text; ++text) {
    if (*text < '0' || *text > '9') return defaultValue;
    value = value * 10 + static_cast<uint64_t>(*text - '0');
  }
  // Negating in unsigned arithmetic also covers the lowest value: "-9223372036854775808" collects
  // 2^63, and 0 - 2^63 wraps to the same bits, which read as that minimum.
  return static_cast<int64_t>(negative ? 0 - value : value);
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Beyond this the factor is infinite anyway; the cap keeps the loops and the integer bounded.
constexpr int kExponentCap = 10000;

}  // namespace

// Collects the digits as one whole number, then scales it by the fraction and the exponent.
// "-12.5e2" collects 125 with divisor 10, giving 12.5, times 100 is 1250, and the sign comes last.
// Parsing stops at the first character that does not fit, so text without a leading number gives
// 0.
double CSqliteTable::ConvertStringToDouble(const char* text) {
  if (!text) return 0;
  while (isSpace(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  while (*text == '0') ++text;

  double value = 0;
  int digits = 0;
  for (; isDigit(*text); ++text, ++digits) value = value * 10 + (*text - '0');

  if (*text == '.') {
    ++text;
    double divisor = 1;
    // Zeros right after the point only scale and do not count as digits: "0.05" reaches divisor
    // 100 with value 5 and one digit used.
    if (digits == 0)
      for (; *text == '0'; ++text) divisor *= 10;
    for (; isDigit(*text); ++text) {
      // Further digits are skipped but still consumed, so that an exponent behind them is found.
      if (digits > 17) continue;
      value = value * 10 + (*text - '0');
      divisor *= 10;
      ++digits;
    }
    value /= divisor;
  }

  if (*text == 'e' || *text == 'E') {
    ++text;
    bool negativeExponent = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    int exponent = 0;
    for (; isDigit(*text); ++text)
      if (exponent < kExponentCap) exponent = exponent * 10 + (*text - '0');
    double factor = 1;
    // Builds the power of ten in falling steps: exponent 100 takes 64, 16, 16 and 4.
    for (; exponent > 63; exponent -= 64) factor *= 1e64;
    for (; exponent > 15; exponent -= 16) factor *= 1e16;
    for (; exponent > 3; exponent -= 4) factor *= 1e4;
    for (; exponent > 0; --exponent) factor *= 10;
    // Zero stays zero: an infinite factor would turn it into NaN.
    if (value != 0) value = negativeExponent ? value / factor : value * factor;
  }
  return negative ? -value : value;
}
