// The game server's packed records described as data, and the two bounded readers every game
// message goes through: `Reader` takes a reply apart (header fields, one record, counted lists)
// and `Args` takes a request's typed values from the script's argument list. Nothing here knows
// a message; the receivers and senders of CGameLogic say what is particular to each.
//
// Describing a record (one table per record, next to the messages that use it):
//
//   const Field kEdificeFields[] = {
//       {"id", U32, 0}, {"idOwner", U32, 4}, ...          // key exactly as the scripts see it
//   };
//   const Record EdificeData{"_EDIFICE_DATA", 36, kEdificeFields};
//
//   Field = {key, kind, offset, n, nested, convert}:
//   - U8..I32 become 32-bit signed script integers (a uint32 above 2^31-1 arrives negative),
//     U64/I64 64-bit integer values; n > 0 makes an array of n such values laid back to back.
//   - Text: a char[n] field; the string ends at the first zero inside the field.
//   - TailText: a zero-terminated text from the offset to the end of the payload (n unused).
//   - Nested: the record `nested` at the offset: one dictionary (n = 0) or an array of n
//     dictionaries at steps of nested->size.
//   - Merge: the fields of `nested` at the offset join this dictionary (a record that starts
//     with another one, e.g. the item detail record after its 26 snapshot bytes).
//   - Custom: n bytes handed to `convert`, which makes the value (e.g. a coded date).
//   Bytes a record has but the client does not read are simply not listed.
//
// Short forms: every conversion takes a field limit, the number of leading fields converted
// (the hero's basic record is its first 33 fields, a mail of level 2 its first two). The bytes a
// short form needs end with its last field (`requiredSize`).
//
// Reading a reply (`Reader r(packet, __func__)`): typed reads from the packet's read position
// (`page()` reads a paged list's three header bytes); `record` converts one record at the
// cursor, in place when the payload holds it and otherwise from a zeroed copy of the bytes that
// are there; `records` converts a counted list (any count width, 64-bit included), only the
// whole records that fit; `each` hands those records to a named converter; `numbers` reads a
// counted list of plain integers; `recordBytes` gives one record's bytes for a converter. Every shortfall is logged once per message and yields zeros, so a
// receiver always makes the call the scripts wait for and never reads past the payload.
//
// Reading a request's arguments (`Args a(args, __func__)`): `guard(n)` (or `guard(n1, n2)`) is
// the guarded sender's test, `present()` the test for a null list only, `if (!a)` the unguarded
// sender's; values by position through ScriptVariant's conversions (u8/u16/u32/i16/i32 take the
// low bits of the integer conversion); a position past the end gives 0 or "" and is logged, so
// no sender reads past its list. `countByte` refuses a count that does not fit its wire byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>
#include "Network/NetPacket.h"
#include "PelSpriptModule/PelLuaValue.h"

class LogicVariant;
class ScriptVariant;
namespace eng {
class Array;
}

namespace GameRecord {

using LuaList = std::list<CPelLuaValue>;
using LuaDict = std::map<std::string, CPelLuaValue>;

enum Kind : uint8_t { U8, U16, U32, I8, I16, I32, U64, I64, Text, TailText, Nested, Merge, Custom };

struct Record;
using Converter = CPelLuaValue (*)(const uint8_t* field);

struct Field {
  const char* key;
  Kind kind;
  uint16_t offset;
  uint16_t n = 0;  // array length (0: one value); Text and Custom: the field's width
  const Record* nested = nullptr;
  Converter convert = nullptr;
};

struct Record {
  const char* name;  // the server's name of the record, for the logs
  uint16_t size;
  const Field* fields;
  uint16_t fieldCount;

  template <size_t N>
  constexpr Record(const char* recordName, uint16_t recordSize, const Field (&recordFields)[N])
      : name(recordName), size(recordSize), fields(recordFields), fieldCount(N) {}
};

constexpr int kAllFields = -1;

// Bytes of a record (or of its first `fieldLimit` fields) that a conversion reads.
size_t requiredSize(const Record& record, int fieldLimit = kAllFields);
// Bytes one field covers.
size_t fieldWidth(const Field& field);

// The dictionary of a record at `bytes`; `length` (at least requiredSize) bounds a TailText.
CPelLuaValue toDict(const Record& record, const uint8_t* bytes, size_t length,
                    int fieldLimit = kAllFields);
// Array style: one ScriptVariant of each field's exact type, in field order (scalars and texts
// only); the array is handed back pending release.
eng::Array* toVariants(const Record& record, const uint8_t* bytes, size_t length);

// Script values of the plain kinds.
inline CPelLuaValue integer(int64_t v) { return CPelLuaValue::intValue(static_cast<int32_t>(v)); }
inline CPelLuaValue int64(int64_t v) { return CPelLuaValue::int64Value(v); }
inline CPelLuaValue boolean(bool v) { return CPelLuaValue::booleanValue(v); }
// By value: a temporary list or dictionary is moved in, not copied.
CPelLuaValue array(LuaList values);
CPelLuaValue dict(LuaDict entries);

class Reader {
public:
  // Reads the packet from its read position; `message` names the receiver in the logs.
  Reader(const CPacketBuffer& packet, const char* message);

  template <class T>
  T read() {
    size_t at = m_pos;
    return take(sizeof(T)) ? m_packet.peek<T>(at) : T();
  }
  uint8_t u8() { return read<uint8_t>(); }
  uint16_t u16() { return read<uint16_t>(); }
  uint32_t u32() { return read<uint32_t>(); }
  int16_t i16() { return read<int16_t>(); }
  int32_t i32() { return read<int32_t>(); }
  uint64_t u64() { return read<uint64_t>(); }
  // A zero-terminated text; ends at the payload's end at the latest.
  std::string text();
  // A zero-terminated text into a fixed field of `size` bytes: a longer text is cut to size - 1
  // bytes (logged) and its rest consumed, so the fields after it stay in place.
  void text(char* field, size_t size);
  void skip(size_t n) { take(n); }

  // The header of a paged list: page count, page number and record count, a byte each.
  struct Page {
    uint8_t pages, page, count;
    bool last() const { return page == pages; }
  };
  Page page() { return Page{u8(), u8(), u8()}; }

  // One record at the cursor (the cursor moves past it).
  CPelLuaValue record(const Record& record, int fieldLimit = kAllFields);
  // The bytes of one record at the cursor: in place, or a zeroed copy when the payload is short.
  // Valid until the next call on this reader.
  const uint8_t* recordBytes(const Record& record, int fieldLimit = kAllFields);
  // `count` records back to back at the cursor, at steps of the short form's size; only whole
  // records that fit are converted (a negative count converts none).
  LuaList records(const Record& record, int64_t count, int fieldLimit = kAllFields);
  // Array style: one record at the cursor as an engine array of variants (pending release).
  eng::Array* variants(const Record& record);
  // Calls f(bytes) for each of `count` records back to back at the cursor, whole ones only.
  template <class F>
  void each(const Record& record, int64_t count, F&& f, int fieldLimit = kAllFields) {
    size_t stride = requiredSize(record, fieldLimit);
    for (int64_t i = 0, n = fitting(count, stride, record.name); i < n; ++i, m_pos += stride)
      f(m_data + m_pos);
  }
  // `count` integers of type T back to back, as script integers.
  template <class T>
  LuaList numbers(int64_t count) {
    LuaList list;
    for (int64_t i = 0, n = fitting(count, sizeof(T), "numbers"); i < n; ++i)
      list.push_back(integer(read<T>()));
    return list;
  }

  size_t remaining() const { return m_pos < m_size ? m_size - m_pos : 0; }
  bool faulty() const { return m_faulty; }

private:
  // A record's bytes and how far they reach (to the payload's end when read in place).
  struct Bytes {
    const uint8_t* p;
    size_t length;
  };
  Bytes span(const Record& record, int fieldLimit);
  bool take(size_t n);
  int64_t fitting(int64_t count, size_t stride, const char* what);
  void fault(const char* format, ...) __attribute__((format(printf, 2, 3)));

  const CPacketBuffer& m_packet;
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos;
  const char* m_message;
  bool m_faulty = false;
  std::vector<uint8_t> m_scratch;
};

template <>
inline std::string Reader::read<std::string>() {
  return text();
}

class Args {
public:
  Args(LogicVariant* list, const char* sender);

  // Unguarded senders: a null list sends nothing.
  explicit operator bool() const { return m_list != nullptr; }
  // Guarded senders: a null list shows the box and gives false; another count than the accepted
  // one(s) shows the box and gives true (the sender goes on with what it can read).
  bool guard(int count, const char* file = __builtin_FILE(), int line = __builtin_LINE());
  bool guard(int count1, int count2, const char* file = __builtin_FILE(),
             int line = __builtin_LINE());
  // Senders that test only for a missing list: the box and false for null.
  bool present(const char* file = __builtin_FILE(), int line = __builtin_LINE());

  int size() const { return m_size; }
  // The element at k, or null past the end (logged).
  ScriptVariant* at(int k) const;

  int integer(int k) const;  // operator int
  uint8_t u8(int k) const { return static_cast<uint8_t>(integer(k)); }
  uint16_t u16(int k) const { return static_cast<uint16_t>(integer(k)); }
  uint32_t u32(int k) const { return static_cast<uint32_t>(integer(k)); }
  int16_t i16(int k) const { return static_cast<int16_t>(integer(k)); }
  int32_t i32(int k) const { return integer(k); }
  uint64_t u64(int k) const;            // operator unsigned long long
  bool flag(int k) const;               // operator bool
  const char* text(int k) const;        // operator const char*; never null
  uint8_t byte(int k) const;            // operator char
  uint32_t uint(int k) const;           // operator unsigned int
  uint16_t ushort(int k) const;         // operator unsigned short

  // A count that travels in one byte: false (logged, nothing is to be sent) below 0 or above 255.
  bool countByte(int64_t count, uint8_t& out) const;

private:
  bool checkNull(const char* file, int line);

  LogicVariant* m_list;
  const char* m_sender;
  int m_size;
  mutable bool m_shortLogged = false;
};

}  // namespace GameRecord
