/*
 * Keeps one value of varying type in m_field, with m_type deciding how the field is read and what
 * must be freed. Strings, dictionaries and arrays are heap copies with a single owner; objects are
 * shared through their reference count, with a type name owned by each value. Copying, moving and
 * destruction all go through copy(), take() and release(), and the factories fill in a default
 * value.
 */
#include "PelSpriptModule/PelLuaValue.h"
#include "engine/Object.h"
#include "support/Assert.h"
#include <utility>

namespace {
// The getters return references, so a mismatched type needs an empty value that outlives the call.
const std::string kEmptyText;
const CPelLuaValueDict kEmptyDict;
const CPelLuaValueArray kEmptyArray;
}  // namespace

// Int 0 owns nothing, which makes it the starting point of the factories and the state a
// moved-from value returns to.
CPelLuaValue::CPelLuaValue() : m_type(CPelLuaValueTypeInt), m_objectTypename(nullptr) {
  m_field.int64Value = 0;
}

CPelLuaValue::CPelLuaValue(const CPelLuaValue& other) : CPelLuaValue() { copy(other); }

CPelLuaValue& CPelLuaValue::operator=(const CPelLuaValue& other) {
  // Releasing first would free the very data about to be copied.
  if (this != &other) {
    release();
    copy(other);
  }
  return *this;
}

// Being noexcept, this lets std::vector move its elements when it grows instead of copying them
// deeply.
CPelLuaValue::CPelLuaValue(CPelLuaValue&& other) noexcept : CPelLuaValue() { take(other); }

CPelLuaValue& CPelLuaValue::operator=(CPelLuaValue&& other) noexcept {
  if (this != &other) {
    release();
    take(other);
  }
  return *this;
}

CPelLuaValue::~CPelLuaValue() { release(); }

void CPelLuaValue::take(CPelLuaValue& other) noexcept {
  m_field = other.m_field;
  m_type = other.m_type;
  m_objectTypename = other.m_objectTypename;
  // The source gives up its pointers, otherwise both destructors would free the same block.
  other.m_type = CPelLuaValueTypeInt;
  other.m_field.int64Value = 0;
  other.m_objectTypename = nullptr;
}

void CPelLuaValue::release() {
  switch (m_type) {
    case CPelLuaValueTypeString:
      delete m_field.stringValue;
      break;
    case CPelLuaValueTypeDict:
      delete m_field.dictValue;
      break;
    case CPelLuaValueTypeArray:
      delete m_field.arrayValue;
      break;
    case CPelLuaValueTypeObject:
      if (m_field.objectValue) m_field.objectValue->release();
      delete m_objectTypename;
      break;
    default:
      break;
  }
  // Back to Int 0, so a second release() frees nothing and copy() or take() can fill the value
  // again.
  m_type = CPelLuaValueTypeInt;
  m_field.int64Value = 0;
  m_objectTypename = nullptr;
}

// Expects a value that owns nothing. The plain field copy is enough for numbers and booleans; for
// owning types the borrowed pointer is then replaced by a new block, nested values included.
void CPelLuaValue::copy(const CPelLuaValue& other) {
  m_field = other.m_field;
  m_type = other.m_type;
  switch (m_type) {
    case CPelLuaValueTypeString:
      m_field.stringValue = new std::string(*other.m_field.stringValue);
      break;
    case CPelLuaValueTypeDict:
      m_field.dictValue = new CPelLuaValueDict(*other.m_field.dictValue);
      break;
    case CPelLuaValueTypeArray:
      m_field.arrayValue = new CPelLuaValueArray(*other.m_field.arrayValue);
      break;
    case CPelLuaValueTypeObject:
      // Both values now hold the object, and each gives back one reference in release().
      if (m_field.objectValue) m_field.objectValue->retain();
      m_objectTypename = new std::string(*other.m_objectTypename);
      break;
    default:
      break;
  }
}

CPelLuaValue CPelLuaValue::intValue(int value) {
  CPelLuaValue v;
  v.m_field.intValue = value;
  return v;
}

CPelLuaValue CPelLuaValue::int64Value(long long value) {
  CPelLuaValue v;
  v.m_type = CPelLuaValueTypeInt64;
  v.m_field.int64Value = value;
  return v;
}

CPelLuaValue CPelLuaValue::floatValue(float value) {
  CPelLuaValue v;
  v.m_type = CPelLuaValueTypeFloat;
  v.m_field.floatValue = value;
  return v;
}

CPelLuaValue CPelLuaValue::booleanValue(bool value) {
  CPelLuaValue v;
  v.m_type = CPelLuaValueTypeBoolean;
  v.m_field.booleanValue = value;
  return v;
}

CPelLuaValue CPelLuaValue::stringValue(const char* text) {
  return stringValue(std::string(text ? text : ""));
}

// The explicit temporary selects the && overload; passing text itself would call this function
// again without end.
CPelLuaValue CPelLuaValue::stringValue(const std::string& text) { return stringValue(std::string(text)); }

CPelLuaValue CPelLuaValue::stringValue(std::string&& text) {
  CPelLuaValue v;
  v.m_type = CPelLuaValueTypeString;
  v.m_field.stringValue = new std::string(std::move(text));
  return v;
}

CPelLuaValue CPelLuaValue::dictValue(const CPelLuaValueDict& dict) {
  return dictValue(CPelLuaValueDict(dict));
}

CPelLuaValue CPelLuaValue::arrayValue(const CPelLuaValueArray& array) {
  return arrayValue(CPelLuaValueArray(array));
}

CPelLuaValue CPelLuaValue::dictValue(CPelLuaValueDict&& dict) {
  CPelLuaValue v;
  v.m_type = CPelLuaValueTypeDict;
  v.m_field.dictValue = new CPelLuaValueDict(std::move(dict));
  return v;
}

CPelLuaValue CPelLuaValue::arrayValue(CPelLuaValueArray&& array) {
  CPelLuaValue v;
  v.m_type = CPelLuaValueTypeArray;
  v.m_field.arrayValue = new CPelLuaValueArray(std::move(array));
  return v;
}

CPelLuaValue CPelLuaValue::objectValue(eng::Object* object, const char* typeName) {
  return objectValue(object, std::string(typeName ? typeName : ""));
}

CPelLuaValue CPelLuaValue::objectValue(eng::Object* object, const std::string& typeName) {
  PEL_ASSERT(object != nullptr);
  CPelLuaValue v;
  // Past the assertion a null object yields Int 0, which reaches scripts as the number 0 and not
  // as nil.
  if (!object) return v;
  v.m_type = CPelLuaValueTypeObject;
  v.m_field.objectValue = object;
  object->retain();
  v.m_objectTypename = new std::string(typeName);
  return v;
}

// Nothing is converted: an Int 5 read as a string gives the empty text. The reference lasts only
// until this value is changed or destroyed.
const std::string& CPelLuaValue::stringValue() const {
  return m_type == CPelLuaValueTypeString ? *m_field.stringValue : kEmptyText;
}

const CPelLuaValueDict& CPelLuaValue::dictValue() const {
  return m_type == CPelLuaValueTypeDict ? *m_field.dictValue : kEmptyDict;
}

const CPelLuaValueArray& CPelLuaValue::arrayValue() const {
  return m_type == CPelLuaValueTypeArray ? *m_field.arrayValue : kEmptyArray;
}

const std::string& CPelLuaValue::getObjectTypename() const {
  // The pointer serves as the type check, as it is set for objects only.
  return m_objectTypename ? *m_objectTypename : kEmptyText;
}
