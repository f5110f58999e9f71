// A detached copy of one row of a record set: it stays readable after the cursor moves or the
// statement is gone. Copies share the row; the last one frees it.
#pragma once
#include <cstdint>

class CSqliteRecordSet;

struct CSqliteField {
  // NULL and blob columns are not copied.
  enum Kind { kNothing = 0, kText = 1, kFloat = 3, kInteger = 4 };
  int kind;
  union {
    char* text;  // owned
    double real;
    int64_t integer;
  } value;
};

class CSqliteRecord {
public:
  CSqliteRecord() : m_row(nullptr) {}
  explicit CSqliteRecord(const CSqliteRecordSet& records);  // snapshot of the current row
  CSqliteRecord(const CSqliteRecord& other);
  CSqliteRecord& operator=(const CSqliteRecord& other) { return Set(other); }
  ~CSqliteRecord() { Clear(); }

  CSqliteRecord& Set(const CSqliteRecord& other);
  void Clear();

  int GetFieldsCount() const;
  const CSqliteField* GetField(int index) const;  // null outside the fields

  // A field of another kind, or a missing one, records "Field Error" and gives 0 (null text).
  const char* GetString(int index) const;
  int GetInt(int index) const;
  unsigned GetUint(int index) const;
  short GetShort(int index) const;
  unsigned short GetUShort(int index) const;
  int64_t GetInt64(int index) const;
  uint64_t GetUint64(int index) const;
  double GetDouble(int index) const;
  float GetFloat(int index) const;

private:
  struct Row {
    CSqliteField* fields;
    int count;
    int useCount;
  };
  const CSqliteField* fieldOf(int index, int kind) const;

  Row* m_row;
};
