// The argument list that scripts build for PostMethod: an Array ScriptVariant whose elements are
// LogicVariants, with the factories and adders the scripts call. Native readers take elements
// with at(i); a list that is too short or wrongly built reads as empty values, never as a crash.
#pragma once
#include "support/ScriptVariant.h"

class LogicVariant : public ScriptVariant {
public:
  // The tag constants of the script class table (LogicVariant.Int is 3); no constant for Long.
  enum ScriptTag : int {
    TagInvalid = 0, TagBool = 1, TagChar = 2, TagInt = 3, TagShort = 4, TagInt64 = 5,
    TagUint8 = 6, TagUint16 = 7, TagUint32 = 8, TagUint64 = 9, TagDouble = 11, TagFloat = 12,
    TagString = 13, TagObject = 14, TagArray = 15,
  };

  using ScriptVariant::ScriptVariant;
  LogicVariant() {}
  LogicVariant(const ScriptVariant& other) : ScriptVariant(other) {}
  LogicVariant(const LogicVariant& other) : ScriptVariant(other) {}
  LogicVariant& operator=(const LogicVariant& other) {
    setVariant(other);
    return *this;
  }

  // Factories: a new variant pending release at the end of the frame.
  static LogicVariant* createArray();
  static LogicVariant* createWithBool(bool value);
  static LogicVariant* createWithChar(char value);
  static LogicVariant* createWithShort(short value);
  static LogicVariant* createWithInt(int value);
  static LogicVariant* createWithInt64(long long value);
  static LogicVariant* createWithUint8(unsigned char value);
  static LogicVariant* createWithUint16(unsigned short value);
  static LogicVariant* createWithUint32(unsigned int value);
  static LogicVariant* createWithUint64(unsigned long long value);
  static LogicVariant* createWithDouble(double value);
  static LogicVariant* createWithFloat(float value);
  static LogicVariant* createWithString(const char* text);
  static LogicVariant* createWithObject(eng::Object* object);
  static LogicVariant* createWithArray(eng::Array* array);

  // Appends the element (the array keeps a reference). On a list that is not an array with an
  // array object, or with a null element or the list itself, asserts and does nothing.
  void addVariant(LogicVariant* element);
  void addVariantWithBool(bool value);
  void addWithChar(char value);
  void addWithShort(short value);
  void addVariantWithInt(int value);
  void addWithInt64(long long value);
  void addWithUint8(unsigned char value);
  void addWithUint16(unsigned short value);
  void addWithUint32(unsigned int value);
  void addWithUint64(unsigned long long value);
  void addVariantWithDouble(double value);
  void addVariantWithFloat(float value);
  void addVariantWithString(const char* text);
  void addVariantWithObject(eng::Object* object);

  int getVariantSize() const;
  // The element at index; outside 0..size-1, on a non-array or on an element that is not a
  // LogicVariant: asserts and returns a new empty variant (pending release).
  LogicVariant* at(int index) const;

  using ScriptVariant::setVariant;
  // The scripts' form: a null source (nil, or a destroyed variant) asserts and changes nothing.
  void setVariant(const ScriptVariant* other);
};
