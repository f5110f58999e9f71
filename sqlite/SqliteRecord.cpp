/*
 * Copies the current row of a record set into memory of its own and hands out typed reads from it.
 * The constructor asks the set for each column's type and stores a matching field; the copies then
 * share that row through a use count, which Clear lowers and the last holder turns into a free.
 * Typed getters go through fieldOf, which demands the exact stored kind and does no conversion,
 * unlike the record set's own getters.
 */
#include "sqlite/SqliteRecord.h"
#include <sqlite3.h>
#include <cstring>
#include <new>
#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteRecordSet.h"

namespace {

// Null for null input or when memory runs out. Copies up to the first zero byte, so text with one
// inside is cut there.
char* copyText(const char* text) {
  if (!text) return nullptr;
  size_t length = std::strlen(text) + 1;
  char* copy = new (std::nothrow) char[length];
  if (copy) std::memcpy(copy, text, length);
  return copy;
}

}  // namespace

CSqliteRecord::CSqliteRecord(const CSqliteRecordSet& records) : m_row(nullptr) {
  int count = records.GetColumnCount();
  Row* row = new (std::nothrow) Row{nullptr, count, 1};
  // A set without columns, or one whose statement is no longer usable, reports 0 and gives a valid
  // row with no fields.
  CSqliteField* fields = count > 0 ? new (std::nothrow) CSqliteField[count] : nullptr;
  if (!row || (count > 0 && !fields)) {
    delete row;
    delete[] fields;
    CSqliteDatabase::error(SQLITE_NOMEM, "Out of memory");
    return;
  }
  for (int i = 0; i < count; ++i) {
    CSqliteField& field = fields[i];
    // new leaves the fields uninitialized, so each gets a kind here; NULL and blob columns keep
    // it.
    field.kind = CSqliteField::kNothing;
    field.value.integer = 0;
    switch (records.GetColumnType(i)) {
      case SQLITE_INTEGER:
        field.kind = CSqliteField::kInteger;
        field.value.integer = records.GetInt64(i, 0);
        break;
      case SQLITE_FLOAT:
        field.kind = CSqliteField::kFloat;
        field.value.real = records.GetDouble(i, 0);
        break;
      case SQLITE_TEXT:
        field.value.text = copyText(records.GetAsString(i));
        // kText is set only once there is text, so a field of that kind has a string to return and
        // to free.
        if (field.value.text) field.kind = CSqliteField::kText;
        break;
      default:
        break;
    }
  }
  row->fields = fields;
  m_row = row;
}

// The count is a plain int, so records sharing a row must not be copied or cleared on different
// threads at once.
CSqliteRecord::CSqliteRecord(const CSqliteRecord& other) : m_row(other.m_row) {
  if (m_row) ++m_row->useCount;
}

CSqliteRecord& CSqliteRecord::Set(const CSqliteRecord& other) {
  Row* row = other.m_row;  // read first: other may be this record
  // Counted before Clear: on self-assignment a count of 1 goes to 2 and back to 1, where otherwise
  // Clear would free the row about to be kept.
  if (row) ++row->useCount;
  Clear();
  m_row = row;
  return *this;
}

void CSqliteRecord::Clear() {
  if (m_row && --m_row->useCount == 0) {
    for (int i = 0; i < m_row->count; ++i)
      if (m_row->fields[i].kind == CSqliteField::kText) delete[] m_row->fields[i].value.text;
    delete[] m_row->fields;
    delete m_row;
  }
  m_row = nullptr;
}

int CSqliteRecord::GetFieldsCount() const { return m_row ? m_row->count : 0; }

// Records no error, unlike the typed getters. The pointer is good while some record still holds
// the row.
const CSqliteField* CSqliteRecord::GetField(int index) const {
  if (!m_row || index < 0 || index >= m_row->count) return nullptr;
  return &m_row->fields[index];
}

// An integer column holding 3 fails in GetDouble, which gives 0 and records the error; it must be
// read with an integer getter.
const CSqliteField* CSqliteRecord::fieldOf(int index, int kind) const {
  const CSqliteField* field = GetField(index);
  if (field && field->kind == kind) return field;
  CSqliteDatabase::error(CSqliteDatabase::kDatabaseError, "Field Error");
  return nullptr;
}

const char* CSqliteRecord::GetString(int index) const {
  const CSqliteField* field = fieldOf(index, CSqliteField::kText);
  return field ? field->value.text : nullptr;
}

int64_t CSqliteRecord::GetInt64(int index) const {
  const CSqliteField* field = fieldOf(index, CSqliteField::kInteger);
  return field ? field->value.integer : 0;
}

// The narrower getters drop the high bits without an error: 70000 read by GetUShort gives 70000 -
// 65536 = 4464.
int CSqliteRecord::GetInt(int index) const { return static_cast<int>(GetInt64(index)); }
unsigned CSqliteRecord::GetUint(int index) const { return static_cast<unsigned>(GetInt64(index)); }
short CSqliteRecord::GetShort(int index) const { return static_cast<short>(GetInt64(index)); }
unsigned short CSqliteRecord::GetUShort(int index) const { return static_cast<unsigned short>(GetInt64(index)); }
uint64_t CSqliteRecord::GetUint64(int index) const { return static_cast<uint64_t>(GetInt64(index)); }

double CSqliteRecord::GetDouble(int index) const {
  const CSqliteField* field = fieldOf(index, CSqliteField::kFloat);
  return field ? field->value.real : 0;
}

float CSqliteRecord::GetFloat(int index) const { return static_cast<float>(GetDouble(index)); }
