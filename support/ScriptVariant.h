// The tagged value that carries data between native code and the scripts. Copies share one
// value record; every setter drops this variant's share and makes a new record, so the other
// copies keep the old value. Main thread only (the record's count is a plain integer).
//
// Tags follow the value's C++ type on this LP64 platform: 64-bit integers (int64_t, long,
// long long) are Int64 and their unsigned forms Uint64; Long (tag 10) is only made by setLong
// and holds 32 bits, as on the 32-bit devices.
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include "engine/Array.h"
#include "engine/Object.h"

enum class ScriptVariantType : uint8_t {
  Invalid = 0,
  Bool = 1,
  Char = 2,
  Int = 3,
  Short = 4,
  Int64 = 5,
  Uint8 = 6,
  Uint16 = 7,
  Uint32 = 8,
  Uint64 = 9,
  Long = 10,
  Double = 11,
  Float = 12,
  String = 13,
  Object = 14,
  Array = 15,
};

class ScriptVariant : public eng::Object {
public:
  // The shared value record; allocated with the ordinary heap.
  struct Private {
    alignas(8) unsigned char value[8];  // numbers in the low bytes; pointers for tags 13-15
    ScriptVariantType tag;
    int32_t refCount;
    std::string name;
    // Short texts live here (the slot then points at it): most packed texts need no heap block.
    char shortText[16];
  };

  template <class T>
  static constexpr bool isValueType = !std::is_base_of_v<ScriptVariant, std::decay_t<T>>;

  ScriptVariant() : m_data(nullptr) { markScriptVariant(); }
  ScriptVariant(const ScriptVariant& other);
  ScriptVariant& operator=(const ScriptVariant& other);
  // One constructor for every value type; the tag is chosen by assign() below.
  template <class T, class = std::enable_if_t<isValueType<T>>>
  explicit ScriptVariant(const T& value) : m_data(nullptr) {
    markScriptVariant();
    assign(value);
  }
  ~ScriptVariant() override;

  void clear();
  void setVariant(const ScriptVariant& other);
  void setBool(bool value);
  void setChar(char value);
  void setShort(short value);
  void setInt(int value);
  void setLong(long value);  // keeps the low 32 bits
  void setInt64(long long value);
  void setUint8(unsigned char value);
  void setUint16(unsigned short value);
  void setUint32(unsigned int value);
  void setUint64(unsigned long long value);
  void setDouble(double value);
  void setFloat(float value);
  void setString(const char* text);  // must not be null (null asserts and stores "")
  void setString(const std::string& text);
  void setObject(eng::Object* object);
  void setArray(eng::Array* array);
  void setName(const char* name);

  ScriptVariantType getType() const { return m_data ? m_data->tag : ScriptVariantType::Invalid; }
  bool isNull() const { return getType() == ScriptVariantType::Invalid; }
  Private* data() { return m_data; }
  const Private* constData() const { return m_data; }

  // Each getter asserts that the tag is exactly its own. On another tag a number getter reads
  // the value slot as its type; getString gives "" and getObject/getArray null, since the slot
  // then holds no pointer. An empty variant reads as 0.
  bool getBool() const;
  unsigned char getChar() const;  // the byte, 0..255
  short getShort() const;
  int getInt() const;
  long getLong() const;
  long long getInt64() const;
  unsigned char getUint8() const;
  unsigned short getUint16() const;
  unsigned int getUint32() const;
  unsigned long long getUint64() const;
  double getDouble() const;
  float getFloat() const;
  const char* getString() const;
  eng::Object* getObject() const;
  eng::Array* getArray() const;

  operator bool() const { return getBool(); }
  operator char() const { return static_cast<char>(getChar()); }
  operator int() const { return getInt(); }
  operator unsigned short() const { return getUint16(); }
  operator unsigned int() const { return getUint32(); }
  operator unsigned long long() const { return getUint64(); }
  operator const char*() const { return getString(); }
  operator eng::Array*() const { return getArray(); }

  // Argument packing: one argument gives its own variant; two or more give an Array variant
  // whose elements (pending release, as is the array) are the arguments in order.
  template <class... Ts>
  static ScriptVariant create(Ts... args) {
    if constexpr (sizeof...(Ts) == 0) {
      return ScriptVariant();
    } else if constexpr (sizeof...(Ts) == 1) {
      return ScriptVariant(args...);
    } else {
      eng::Array* array = eng::Array::create();
      array->reserve(sizeof...(Ts));
      (array->addObject(eng::autoreleased(new ScriptVariant(args))), ...);
      return ScriptVariant(array);
    }
  }

  // Sets the value by its C++ type: the one mapping of types to tags.
  template <class T>
  void assign(const T& value) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, bool>) {
      setBool(value);
    } else if constexpr (std::is_same_v<D, char>) {
      setChar(value);
    } else if constexpr (std::is_same_v<D, unsigned char>) {
      setUint8(value);
    } else if constexpr (std::is_same_v<D, short>) {
      setShort(value);
    } else if constexpr (std::is_same_v<D, unsigned short>) {
      setUint16(value);
    } else if constexpr (std::is_same_v<D, int> || std::is_enum_v<D>) {
      setInt(static_cast<int>(value));
    } else if constexpr (std::is_same_v<D, unsigned int>) {
      setUint32(value);
    } else if constexpr (std::is_same_v<D, long> || std::is_same_v<D, long long>) {
      setInt64(value);
    } else if constexpr (std::is_same_v<D, unsigned long> || std::is_same_v<D, unsigned long long>) {
      setUint64(value);
    } else if constexpr (std::is_same_v<D, float>) {
      setFloat(value);
    } else if constexpr (std::is_same_v<D, double>) {
      setDouble(value);
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*> ||
                         std::is_same_v<D, std::string>) {
      setString(value);
    } else if constexpr (std::is_pointer_v<D> &&
                         std::is_base_of_v<eng::Array, std::remove_cv_t<std::remove_pointer_t<D>>>) {
      setArray(const_cast<eng::Array*>(static_cast<const eng::Array*>(value)));
    } else if constexpr (std::is_pointer_v<D> &&
                         std::is_base_of_v<eng::Object, std::remove_cv_t<std::remove_pointer_t<D>>>) {
      setObject(const_cast<eng::Object*>(static_cast<const eng::Object*>(value)));
    } else {
      static_assert(sizeof(D) == 0, "no ScriptVariant tag for this type");
    }
  }

private:
  Private* newRecord(ScriptVariantType tag);
  void setText(const char* text, size_t length);
  template <class V>
  void setNumber(ScriptVariantType tag, V value);
  template <class V>
  V read(ScriptVariantType tag, const char* getter, int line) const;
  void* readPointer(ScriptVariantType tag, const char* getter, int line) const;

  Private* m_data;
};

// The script engine's call conveniences, which need the variant whole.
#include "engine/ScriptEngineInterface.h"

inline ScriptVariant eng::ScriptEngineInterface::executeFunction(int handler) {
  return executeFunction(handler, ScriptVariant());
}

template <class... T>
ScriptVariant eng::ScriptEngineInterface::executeFunction(int handler, T... values) {
  return executeFunction(handler, ScriptVariant::create<T...>(values...));
}
