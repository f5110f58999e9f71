/*
 * Implements the counted record behind a variant: a tag, an eight-byte value slot, a name and room
 * for a short text. The value setters all pass through newRecord, which gives up the old record
 * before handing out another, so input that may live in the old one is copied or retained
 * beforehand. clear undoes what the tag implies, freeing a long text or releasing an object, and
 * parks the record in a per-thread cache that newRecord draws from. The getters go through read or
 * readPointer, which check the tag and copy the slot out.
 */
#include "support/ScriptVariant.h"
#include <cstdlib>
#include <cstring>
#include "support/Assert.h"

namespace {
// Every packed script call makes and drops a record per value: each thread keeps a few
// dropped ones for its next values instead of going back to the heap.
struct RecordCache {
  static constexpr size_t kKept = 64;
  // Slots 0 to count - 1 hold records with no owner left and an empty name; their value bytes are
  // stale until newRecord zeroes them.
  ScriptVariant::Private* records[kKept];
  size_t count = 0;
  bool closed = false;  // variants released by later thread-exit destructors (the release pool) go to the heap
  ~RecordCache() {
    while (count > 0) delete records[--count];
    closed = true;
  }
};
thread_local RecordCache t_cache;
}  // namespace

ScriptVariant::ScriptVariant(const ScriptVariant& other) : eng::Object(other), m_data(nullptr) {
  markScriptVariant();
  setVariant(other);
}

ScriptVariant& ScriptVariant::operator=(const ScriptVariant& other) {
  setVariant(other);
  return *this;
}

ScriptVariant::~ScriptVariant() { clear(); }

// Gives up this variant's share; only the last holder frees the contents and the record. m_data is
// emptied first, so code run by an object's release finds this variant already empty rather than
// pointing at a dying record.
void ScriptVariant::clear() {
  Private* record = m_data;
  if (!record) return;
  m_data = nullptr;
  if (--record->refCount > 0) return;
  void* pointer = nullptr;
  std::memcpy(&pointer, record->value, sizeof pointer);
  switch (record->tag) {
    case ScriptVariantType::String:
      // A short text lives inside the record itself, so only a pointer to somewhere else came from
      // malloc.
      if (pointer != record->shortText) std::free(pointer);
      break;
    case ScriptVariantType::Object:
    case ScriptVariantType::Array:
      if (pointer) static_cast<eng::Object*>(pointer)->release();
      break;
    default:
      break;
  }
  RecordCache& cache = t_cache;
  if (!cache.closed && cache.count < RecordCache::kKept) {
    // The name is emptied here because newRecord does not touch it on reuse.
    record->name.clear();
    cache.records[cache.count++] = record;
  } else {
    delete record;
  }
}

void ScriptVariant::setVariant(const ScriptVariant& other) {
  Private* shared = other.m_data;
  if (shared == m_data) return;  // also covers assigning a variant to itself
  // Counted up before clear, since dropping the old value may destroy the object that owns other;
  // after that only the local pointer is used.
  if (shared) ++shared->refCount;
  clear();
  m_data = shared;
}

// Leaves this variant as sole owner of a zeroed value slot with the given tag. Because clear comes
// first, a record nobody else shares goes into the cache when there is room and is taken straight
// back, while a shared one stays with its other holders. The name starts empty, so setName has to
// follow the value setter.
ScriptVariant::Private* ScriptVariant::newRecord(ScriptVariantType tag) {
  clear();
  RecordCache& cache = t_cache;
  if (cache.closed || cache.count == 0) {
    m_data = new Private{{}, tag, 1, std::string(), {}};
  } else {
    m_data = cache.records[--cache.count];
    std::memset(m_data->value, 0, sizeof m_data->value);
    m_data->tag = tag;
    m_data->refCount = 1;
  }
  return m_data;
}

template <class V>
void ScriptVariant::setNumber(ScriptVariantType tag, V value) {
  static_assert(sizeof(V) <= 8, "value slot is 8 bytes");
  std::memcpy(newRecord(tag)->value, &value, sizeof value);
}

void ScriptVariant::setBool(bool value) { setNumber<unsigned char>(ScriptVariantType::Bool, value ? 1 : 0); }
void ScriptVariant::setChar(char value) { setNumber(ScriptVariantType::Char, value); }
void ScriptVariant::setShort(short value) { setNumber<int16_t>(ScriptVariantType::Short, value); }
void ScriptVariant::setInt(int value) { setNumber<int32_t>(ScriptVariantType::Int, value); }
void ScriptVariant::setLong(long value) {
  // For example, 4294967297 is stored as 1, and getLong returns that 1.
  setNumber<int32_t>(ScriptVariantType::Long, static_cast<int32_t>(value));
}
void ScriptVariant::setInt64(long long value) { setNumber<int64_t>(ScriptVariantType::Int64, value); }
void ScriptVariant::setUint8(unsigned char value) { setNumber<uint8_t>(ScriptVariantType::Uint8, value); }
void ScriptVariant::setUint16(unsigned short value) { setNumber<uint16_t>(ScriptVariantType::Uint16, value); }
void ScriptVariant::setUint32(unsigned int value) { setNumber<uint32_t>(ScriptVariantType::Uint32, value); }
void ScriptVariant::setUint64(unsigned long long value) { setNumber<uint64_t>(ScriptVariantType::Uint64, value); }
void ScriptVariant::setDouble(double value) { setNumber(ScriptVariantType::Double, value); }
void ScriptVariant::setFloat(float value) { setNumber(ScriptVariantType::Float, value); }

void ScriptVariant::setString(const char* text) {
  PEL_ASSERT(text != nullptr);
  if (!text) text = "";
  setText(text, std::strlen(text));
}

void ScriptVariant::setString(const std::string& text) { setText(text.data(), text.size()); }

void ScriptVariant::setText(const char* text, size_t length) {
  // Copy before clear(): the text may belong to this variant's own record.
  constexpr size_t kShort = sizeof(Private::shortText);
  // With 16 bytes of room, up to 15 characters and the terminator stay in the record; a text of 16
  // characters gets a heap block of 17 bytes.
  if (length < kShort) {
    char local[kShort];
    std::memcpy(local, text, length);
    local[length] = '\0';
    Private* record = newRecord(ScriptVariantType::String);
    std::memcpy(record->shortText, local, length + 1);
    // The slot points into the record itself, which works for copies because they share this
    // record instead of duplicating it.
    char* inside = record->shortText;
    std::memcpy(record->value, &inside, sizeof inside);
    return;
  }
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy) {
    std::memcpy(copy, text, length);
    copy[length] = '\0';
  }
  Private* record = newRecord(ScriptVariantType::String);
  std::memcpy(record->value, &copy, sizeof copy);
  if (!copy) record->tag = ScriptVariantType::Invalid;  // out of memory: nothing to hold
}

void ScriptVariant::setObject(eng::Object* object) {
  if (object) object->retain();  // before clear(): the record may hold the last reference
  Private* record = newRecord(ScriptVariantType::Object);
  std::memcpy(record->value, &object, sizeof object);
}

void ScriptVariant::setArray(eng::Array* array) {
  if (array) array->retain();
  // Stored as the base pointer, because clear releases it as an eng::Object and getArray casts
  // back from that type.
  eng::Object* object = array;
  Private* record = newRecord(ScriptVariantType::Array);
  std::memcpy(record->value, &object, sizeof object);
}

// The name sits in the shared record, so every copy sharing it sees the change; an empty variant
// has nowhere to keep it.
void ScriptVariant::setName(const char* name) {
  PEL_ASSERT_AT(m_data != nullptr, "setName", 316);
  if (m_data) m_data->name = name ? name : "";
}

template <class V>
V ScriptVariant::read(ScriptVariantType tag, const char* getter, int line) const {
  PEL_ASSERT_AT(m_data && m_data->tag == tag, getter, line);
  V value{};
  if (m_data) std::memcpy(&value, m_data->value, sizeof value);
  return value;
}

void* ScriptVariant::readPointer(ScriptVariantType tag, const char* getter, int line) const {
  bool ok = m_data && m_data->tag == tag;
  PEL_ASSERT_AT(ok, getter, line);
  void* pointer = nullptr;
  if (ok) std::memcpy(&pointer, m_data->value, sizeof pointer);
  return pointer;
}

bool ScriptVariant::getBool() const { return read<unsigned char>(ScriptVariantType::Bool, "getBool", 115) != 0; }
unsigned char ScriptVariant::getChar() const { return read<unsigned char>(ScriptVariantType::Char, "getChar", 120); }
short ScriptVariant::getShort() const { return read<int16_t>(ScriptVariantType::Short, "getShort", 126); }
long long ScriptVariant::getInt64() const { return read<int64_t>(ScriptVariantType::Int64, "getInt64", 132); }
unsigned char ScriptVariant::getUint8() const { return read<uint8_t>(ScriptVariantType::Uint8, "getUint8", 138); }
unsigned short ScriptVariant::getUint16() const {
  return read<uint16_t>(ScriptVariantType::Uint16, "getUint16", 143);
}
unsigned int ScriptVariant::getUint32() const { return read<uint32_t>(ScriptVariantType::Uint32, "getUint32", 149); }
unsigned long long ScriptVariant::getUint64() const {
  return read<uint64_t>(ScriptVariantType::Uint64, "getUint64", 155);
}
int ScriptVariant::getInt() const { return read<int32_t>(ScriptVariantType::Int, "getInt", 160); }
double ScriptVariant::getDouble() const { return read<double>(ScriptVariantType::Double, "getDouble", 165); }
long ScriptVariant::getLong() const { return read<int32_t>(ScriptVariantType::Long, "getLong", 170); }
float ScriptVariant::getFloat() const { return read<float>(ScriptVariantType::Float, "getFloat", 175); }

// The text belongs to the record and lasts only while some variant still holds it; a setter called
// on the sole holder ends it.
const char* ScriptVariant::getString() const {
  const char* text = static_cast<const char*>(readPointer(ScriptVariantType::String, "getString", 180));
  return text ? text : "";
}

// Not retained for the caller: the pointer is backed only by the record's own reference.
eng::Object* ScriptVariant::getObject() const {
  return static_cast<eng::Object*>(readPointer(ScriptVariantType::Object, "getObject", 185));
}

eng::Array* ScriptVariant::getArray() const {
  return static_cast<eng::Array*>(
      static_cast<eng::Object*>(readPointer(ScriptVariantType::Array, "getArray", 190)));
}
