/*
 * Builds the typed variants and lists that scripts post, and reads their elements back. The typed
 * factories share one template that leaves the new variant to the release pool, and the typed
 * adders append such a variant through addVariant, whose array then keeps it alive after the pool
 * lets go. Reading goes through at, which checks type, range and element class before it returns
 * anything from the array.
 */
#include "GameSource/GameLogic/LogicVariant.h"
#include "support/Assert.h"

namespace {

// The static type of the value selects the constructor, so a short or a char arrives as such and
// is not widened to int on the way.
template <class T>
LogicVariant* createWith(const T& value) {
  return eng::autoreleased(new LogicVariant(value));
}

}  // namespace

LogicVariant* LogicVariant::createArray() {
  // The new array starts with one reference held here and the variant takes its own, so the count
  // goes from 1 to 2 and the release below brings it back to 1.
  eng::Array* array = new eng::Array;
  LogicVariant* list = createWithArray(array);
  array->release();  // the list holds the only reference
  return list;
}

LogicVariant* LogicVariant::createWithBool(bool value) { return createWith(value); }
LogicVariant* LogicVariant::createWithChar(char value) { return createWith(value); }
LogicVariant* LogicVariant::createWithShort(short value) { return createWith(value); }
LogicVariant* LogicVariant::createWithInt(int value) { return createWith(value); }
LogicVariant* LogicVariant::createWithInt64(long long value) { return createWith(value); }
LogicVariant* LogicVariant::createWithUint8(unsigned char value) { return createWith(value); }
LogicVariant* LogicVariant::createWithUint16(unsigned short value) { return createWith(value); }
LogicVariant* LogicVariant::createWithUint32(unsigned int value) { return createWith(value); }
LogicVariant* LogicVariant::createWithUint64(unsigned long long value) { return createWith(value); }
LogicVariant* LogicVariant::createWithDouble(double value) { return createWith(value); }
LogicVariant* LogicVariant::createWithFloat(float value) { return createWith(value); }
LogicVariant* LogicVariant::createWithString(const char* text) { return createWith(text); }
LogicVariant* LogicVariant::createWithObject(eng::Object* object) { return createWith(object); }
LogicVariant* LogicVariant::createWithArray(eng::Array* array) { return createWith(array); }

void LogicVariant::addVariant(LogicVariant* element) {
  const bool isArray = getType() == ScriptVariantType::Array;
  PEL_ASSERT_AT(isArray, "addVariant", 206);
  // The asserted conditions are tested again in plain code, so a bad call changes nothing even
  // where execution continues past the assert.
  if (!isArray) return;
  eng::Array* array = getArray();
  PEL_ASSERT_AT(array != nullptr, "addVariant", 209);
  // A list inside itself would flatten forever.
  PEL_ASSERT(element != nullptr && element != this);
  if (array && element && element != this) array->addObject(element);
}

// In each adder the new element belongs to the pool until the array takes its own reference. If
// addVariant refuses it, the pool still frees it.
void LogicVariant::addVariantWithBool(bool value) { addVariant(createWithBool(value)); }
void LogicVariant::addWithChar(char value) { addVariant(createWithChar(value)); }
void LogicVariant::addWithShort(short value) { addVariant(createWithShort(value)); }
void LogicVariant::addVariantWithInt(int value) { addVariant(createWithInt(value)); }
void LogicVariant::addWithInt64(long long value) { addVariant(createWithInt64(value)); }
void LogicVariant::addWithUint8(unsigned char value) { addVariant(createWithUint8(value)); }
void LogicVariant::addWithUint16(unsigned short value) { addVariant(createWithUint16(value)); }
void LogicVariant::addWithUint32(unsigned int value) { addVariant(createWithUint32(value)); }
void LogicVariant::addWithUint64(unsigned long long value) { addVariant(createWithUint64(value)); }
void LogicVariant::addVariantWithDouble(double value) { addVariant(createWithDouble(value)); }
void LogicVariant::addVariantWithFloat(float value) { addVariant(createWithFloat(value)); }
void LogicVariant::addVariantWithString(const char* text) { addVariant(createWithString(text)); }
void LogicVariant::addVariantWithObject(eng::Object* object) { addVariant(createWithObject(object)); }

int LogicVariant::getVariantSize() const {
  if (getType() != ScriptVariantType::Array) return 0;
  // A variant can have the Array type and still hold a null array, which counts as empty.
  const eng::Array* array = getArray();
  return array ? static_cast<int>(array->count()) : 0;
}

LogicVariant* LogicVariant::at(int index) const {
  const bool isArray = getType() == ScriptVariantType::Array;
  PEL_ASSERT_AT(isArray, "at", 281);
  // A null array has size 0, so no index passes and getArray() below is not null. With three
  // elements, 0 to 2 pass, while -1 and 3 do not.
  const bool inRange = index >= 0 && index < getVariantSize();
  // Tested only for arrays, so a non-array reports its wrong type without a second, misleading
  // range failure.
  if (isArray) PEL_ASSERT_AT(inRange, "at", 282);
  LogicVariant* element = nullptr;
  if (isArray && inRange) {
    element = dynamic_cast<LogicVariant*>(getArray()->objectAtIndex(static_cast<unsigned>(index)));
    PEL_ASSERT(element != nullptr);
  }
  // The fallback is a fresh object on each call, so a caller that changes it affects neither the
  // list nor another caller.
  return element ? element : eng::autoreleased(new LogicVariant);
}

void LogicVariant::setVariant(const ScriptVariant* other) {
  PEL_ASSERT(other != nullptr);
  if (other) ScriptVariant::setVariant(*other);
}
