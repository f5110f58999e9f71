// A plain value that native code builds for one call into a script (path 2): numbers, a bool, a
// string, a dictionary keyed by text, an array, or an engine object. The Lua host pushes it as
// plain values and tables. A value owns its text and containers (deep copies on every copy) and
// holds one reference to its object.
#pragma once
#include <list>
#include <map>
#include <string>

namespace eng {
class Object;
}

class CPelLuaValue;
using CPelLuaValueDict = std::map<std::string, CPelLuaValue>;
using CPelLuaValueArray = std::list<CPelLuaValue>;

enum CPelLuaValueType {
  CPelLuaValueTypeInt = 0,
  CPelLuaValueTypeInt64 = 1,
  CPelLuaValueTypeFloat = 2,
  CPelLuaValueTypeBoolean = 3,
  CPelLuaValueTypeString = 4,
  CPelLuaValueTypeDict = 5,
  CPelLuaValueTypeArray = 6,
  CPelLuaValueTypeObject = 7,
};

class CPelLuaValue {
public:
  static CPelLuaValue intValue(int value);
  static CPelLuaValue int64Value(long long value);
  static CPelLuaValue floatValue(float value);
  static CPelLuaValue booleanValue(bool value);
  static CPelLuaValue stringValue(const char* text);  // null gives the empty text
  static CPelLuaValue stringValue(const std::string& text);
  static CPelLuaValue dictValue(const CPelLuaValueDict& dict);
  static CPelLuaValue arrayValue(const CPelLuaValueArray& array);
  // Take the text or container over instead of copying it (large replies are built bottom-up).
  static CPelLuaValue stringValue(std::string&& text);
  static CPelLuaValue dictValue(CPelLuaValueDict&& dict);
  static CPelLuaValue arrayValue(CPelLuaValueArray&& array);
  // The object must not be null (asserted; a null object gives an Int 0 value).
  static CPelLuaValue objectValue(eng::Object* object, const char* typeName);
  static CPelLuaValue objectValue(eng::Object* object, const std::string& typeName);

  CPelLuaValue();
  CPelLuaValue(const CPelLuaValue& other);
  CPelLuaValue& operator=(const CPelLuaValue& other);
  // A moved-from value is an Int 0.
  CPelLuaValue(CPelLuaValue&& other) noexcept;
  CPelLuaValue& operator=(CPelLuaValue&& other) noexcept;
  ~CPelLuaValue();

  // Accessors read the stored data without looking at the kind.
  CPelLuaValueType getType() const { return m_type; }
  int intValue() const { return m_field.intValue; }
  long long int64Value() const { return m_field.int64Value; }
  float floatValue() const { return m_field.floatValue; }
  bool booleanValue() const { return m_field.booleanValue; }
  const std::string& stringValue() const;
  const CPelLuaValueDict& dictValue() const;
  const CPelLuaValueArray& arrayValue() const;
  eng::Object* objectValue() const { return m_field.objectValue; }
  const std::string& getObjectTypename() const;

private:
  void copy(const CPelLuaValue& other);
  void take(CPelLuaValue& other) noexcept;
  void release();

  union {
    int intValue;
    long long int64Value;
    float floatValue;
    bool booleanValue;
    std::string* stringValue;
    CPelLuaValueDict* dictValue;
    CPelLuaValueArray* arrayValue;
    eng::Object* objectValue;
  } m_field;
  CPelLuaValueType m_type;
  std::string* m_objectTypename;
};
