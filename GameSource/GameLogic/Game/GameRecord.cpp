/*
 * Translates between packet payloads, described by tables of fields, and the values that scripts
 * exchange. On the way in, a Reader walks the payload with one position, checks each record
 * against the bytes left and passes its bytes to toDict or toVariants, which convert field by
 * field. The first short read is logged and later ones in the same message are silent, with
 * missing data padded by zeros. On the way out, Args reads a sender's argument list by index and
 * supplies 0 or empty text for values that are absent.
 */
#include "GameSource/GameLogic/Game/GameRecord.h"
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>
#include "GameSource/GameLogic/LogicVariant.h"
#include "engine/Array.h"
#include "support/Assert.h"
#include "support/Log.h"
#include "support/ScriptVariant.h"

namespace GameRecord {

namespace {

// Copies instead of casting the pointer, because a field may lie at an address not aligned for T.
// The bytes are taken in the machine's own order, with no swapping.
template <class T>
T load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

size_t scalarWidth(Kind kind) {
  switch (kind) {
    case U8: case I8: return 1;
    case U16: case I16: return 2;
    case U32: case I32: return 4;
    case U64: case I64: return 8;
    default: return 0;
  }
}

CPelLuaValue scalar(Kind kind, const uint8_t* p) {
  switch (kind) {
    case U8: return integer(p[0]);
    case I8: return integer(static_cast<int8_t>(p[0]));
    case U16: return integer(load<uint16_t>(p));
    case I16: return integer(load<int16_t>(p));
    // Scripts get this value as signed 32 bits, so 4294967295 arrives as -1. variantOf keeps the
    // same kind unsigned.
    case U32: return integer(static_cast<int32_t>(load<uint32_t>(p)));
    case I32: return integer(load<int32_t>(p));
    case U64: return int64(static_cast<int64_t>(load<uint64_t>(p)));
    case I64: return int64(load<int64_t>(p));
    default: return CPelLuaValue();
  }
}

// The text of a field of at most `width` bytes: up to its first zero.
std::string boundedText(const uint8_t* p, size_t width) {
  // A field filled to its last byte has no zero, and then all of its width is text. The search
  // stays inside the width, so neighbouring fields are not read.
  const void* zero = std::memchr(p, 0, width);
  size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - p) : width;
  return std::string(reinterpret_cast<const char*>(p), length);
}

void addField(LuaDict& out, const Field& f, const uint8_t* record, size_t length) {
  const uint8_t* p = record + f.offset;
  switch (f.kind) {
    case Text:
      out[f.key] = CPelLuaValue::stringValue(boundedText(p, f.n));
      return;
    case TailText:
      out[f.key] = CPelLuaValue::stringValue(
          boundedText(p, length > f.offset ? length - f.offset : 0));
      return;
    case Custom:
      out[f.key] = f.convert(p);
      return;
    // The nested fields go into the same dictionary and the merge field's own key is unused. Their
    // offsets count from p, the start of the nested part. The award with owner thus becomes one
    // flat dictionary with emType, uiVal, uiNum and idOwner.
    case Merge:
      for (uint16_t i = 0; i < f.nested->fieldCount; ++i)
        addField(out, f.nested->fields[i], p, f.nested->size);
      return;
    case Nested:
      if (f.n == 0) {
        out[f.key] = toDict(*f.nested, p, f.nested->size);
      } else {
        LuaList items;
        for (uint16_t i = 0; i < f.n; ++i)
          items.push_back(toDict(*f.nested, p + i * f.nested->size, f.nested->size));
        out[f.key] = array(std::move(items));
      }
      return;
    default:
      if (f.n == 0) {
        out[f.key] = scalar(f.kind, p);
      } else {
        LuaList items;
        size_t step = scalarWidth(f.kind);
        for (uint16_t i = 0; i < f.n; ++i) items.push_back(scalar(f.kind, p + i * step));
        out[f.key] = array(std::move(items));
      }
      return;
  }
}

eng::Object* variantOf(const Field& f, const uint8_t* p, size_t length) {
  ScriptVariant* v = nullptr;
  switch (f.kind) {
    case U8: v = new ScriptVariant(p[0]); break;
    case I8: v = new ScriptVariant(static_cast<char>(p[0])); break;
    case U16: v = new ScriptVariant(load<uint16_t>(p)); break;
    case I16: v = new ScriptVariant(load<int16_t>(p)); break;
    case U32: v = new ScriptVariant(load<uint32_t>(p)); break;
    case I32: v = new ScriptVariant(load<int32_t>(p)); break;
    case U64: v = new ScriptVariant(static_cast<unsigned long long>(load<uint64_t>(p))); break;
    case I64: v = new ScriptVariant(static_cast<long long>(load<int64_t>(p))); break;
    case Text: v = new ScriptVariant(boundedText(p, f.n)); break;
    case TailText:
      // p already points at the field while length counts from the start of the record, so the
      // offset is taken off. A field that starts at or after the end gives empty text.
      v = new ScriptVariant(boundedText(p, length > f.offset ? length - f.offset : 0));
      break;
    // An empty variant still goes in, so the values after it keep their positions. The array has
    // no keys, and position is the only way to tell its fields apart.
    default:
      PEL_ASSERT(!"array style takes scalar and text fields only");
      v = new ScriptVariant();
      break;
  }
  return eng::autoreleased(v);
}

}  // namespace

size_t fieldWidth(const Field& f) {
  size_t count = f.n ? f.n : 1;
  switch (f.kind) {
    case Text: case Custom: return f.n;
    // Tail text adds nothing to the fixed size, so a record that ends in one can pass the length
    // check with no text behind it.
    case TailText: return 0;
    case Nested: return f.nested->size * count;
    case Merge: return f.nested->size;
    default: return scalarWidth(f.kind) * count;
  }
}

// Bytes a record needs when its first fieldLimit fields are wanted. For the award with owner, a
// limit of 1 gives 12 and no limit gives 16. The full case uses record.size, which also covers
// bytes that no field describes.
size_t requiredSize(const Record& record, int fieldLimit) {
  if (fieldLimit < 0 || fieldLimit >= record.fieldCount) return record.size;
  size_t end = 0;
  for (int i = 0; i < fieldLimit; ++i)
    end = std::max(end, record.fields[i].offset + fieldWidth(record.fields[i]));
  return end;
}

CPelLuaValue array(LuaList values) { return CPelLuaValue::arrayValue(std::move(values)); }
CPelLuaValue dict(LuaDict entries) { return CPelLuaValue::dictValue(std::move(entries)); }

CPelLuaValue toDict(const Record& record, const uint8_t* bytes, size_t length, int fieldLimit) {
  LuaDict out;
  int count = fieldLimit < 0 ? record.fieldCount : std::min<int>(fieldLimit, record.fieldCount);
  for (int i = 0; i < count; ++i) addField(out, record.fields[i], bytes, length);
  return dict(std::move(out));
}

eng::Array* toVariants(const Record& record, const uint8_t* bytes, size_t length) {
  eng::Array* out = eng::Array::create();
  for (uint16_t i = 0; i < record.fieldCount; ++i)
    out->addObject(variantOf(record.fields[i], bytes + record.fields[i].offset, length));
  return out;
}

// ---- Reader

Reader::Reader(const CPacketBuffer& packet, const char* message)
    : m_packet(packet),
      m_data(packet.contents()),
      m_size(packet.contents() ? packet.size() : 0),
      m_pos(std::min<size_t>(packet.rpos(), m_size)),
      m_message(message) {}

void Reader::fault(const char* format, ...) {
  if (m_faulty) return;  // one line per message is enough to find it
  m_faulty = true;
  char what[256];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(what, sizeof what, format, ap);
  va_end(ap);
  Dov::XLogError("%s: %s (payload %zu bytes)", m_message, what, m_size);
}

bool Reader::take(size_t n) {
  // Compares with the bytes left instead of adding n to the position, so a huge n cannot wrap
  // around and pass.
  if (n <= remaining()) {
    m_pos += n;
    return true;
  }
  fault("read of %zu bytes at %zu runs past the payload", n, m_pos);
  m_pos = m_size;
  return false;
}

// Cuts an announced count to what the payload can hold. With 50 bytes left and a stride of 12, a
// count of 10 is logged and becomes 4. A stride of 0 skips the division and leaves the count as it
// is.
int64_t Reader::fitting(int64_t count, size_t stride, const char* what) {
  if (count <= 0) return 0;
  int64_t room = stride ? static_cast<int64_t>(remaining() / stride) : count;
  if (count <= room) return count;
  fault("%lld %s announced, the payload holds %lld", static_cast<long long>(count), what,
        static_cast<long long>(room));
  return room;
}

std::string Reader::text() {
  if (remaining() == 0) {
    fault("text at %zu runs past the payload", m_pos);
    return std::string();
  }
  std::string value = m_packet.peekText(m_pos, remaining());
  // Past its zero, or to the payload's end when it has none.
  m_pos = std::min(m_size, m_pos + value.size() + 1);
  return value;
}

void Reader::text(char* field, size_t size) {
  std::string value = text();
  // The text has already been consumed, so later reads stay in step even when there is no room to
  // store it.
  if (size == 0) return;
  if (value.size() >= size) {
    fault("text of %zu bytes cut to its %zu-byte field", value.size(), size);
    value.resize(size - 1);
  }
  std::memcpy(field, value.c_str(), value.size() + 1);
}

// Gives the bytes of one record and moves past its fixed part. The length returned is all that was
// left and not just the size needed, so that tail text can reach beyond the fixed part.
Reader::Bytes Reader::span(const Record& record, int fieldLimit) {
  size_t need = requiredSize(record, fieldLimit);
  if (need <= remaining() && (m_data || need == 0)) {
    Bytes in{m_data ? m_data + m_pos : nullptr, remaining()};
    m_pos += need;
    return in;
  }
  fault("%s of %zu bytes, the payload holds %zu", record.name, need, remaining());
  // A short record is rebuilt in a zeroed buffer, so fields beyond the payload read as 0 or empty
  // text. The returned pointer refers to that buffer and holds until the next short record refills
  // it.
  m_scratch.assign(std::max<size_t>(need, record.size), 0);
  if (remaining()) std::memcpy(m_scratch.data(), m_data + m_pos, remaining());
  m_pos = m_size;
  return Bytes{m_scratch.data(), m_scratch.size()};
}

const uint8_t* Reader::recordBytes(const Record& record, int fieldLimit) {
  return span(record, fieldLimit).p;
}

CPelLuaValue Reader::record(const Record& record, int fieldLimit) {
  Bytes b = span(record, fieldLimit);
  return toDict(record, b.p, b.length, fieldLimit);
}

eng::Array* Reader::variants(const Record& record) {
  Bytes b = span(record, kAllFields);
  return toVariants(record, b.p, b.length);
}

LuaList Reader::records(const Record& record, int64_t count, int fieldLimit) {
  LuaList list;
  size_t stride = requiredSize(record, fieldLimit);
  // Passing the stride as the length ends a tail text at its own record instead of letting it run
  // into the next one.
  auto convert = [&](const uint8_t* p) { list.push_back(toDict(record, p, stride, fieldLimit)); };
  each(record, count, convert, fieldLimit);
  return list;
}

// ---- Args

Args::Args(LogicVariant* list, const char* sender)
    : m_list(list), m_sender(sender), m_size(list ? list->getVariantSize() : 0) {}

bool Args::checkNull(const char* file, int line) {
  if (m_list) return true;
  PelAssertFailed(file, m_sender, line);
  return false;
}

bool Args::present(const char* file, int line) { return checkNull(file, line); }

bool Args::guard(int count, const char* file, int line) {
  if (!checkNull(file, line)) return false;
  // A wrong number of arguments is reported, but the result is still true. Only a null list makes
  // the sender stop; at() covers the missing values.
  if (m_size != count) PelAssertFailed(file, m_sender, line);
  return true;
}

bool Args::guard(int count1, int count2, const char* file, int line) {
  if (!checkNull(file, line)) return false;
  if (m_size != count1 && m_size != count2) PelAssertFailed(file, m_sender, line);
  return true;
}

ScriptVariant* Args::at(int k) const {
  if (k >= 0 && k < m_size) return m_list->at(k);
  if (m_shortLogged) return nullptr;
  // One log line for each Args object, however many arguments are missing.
  m_shortLogged = true;
  Dov::XLogError("%s: argument %d read but the list holds %d; missing values are sent as 0",
                 m_sender, k, m_size);
  return nullptr;
}

int Args::integer(int k) const {
  ScriptVariant* v = at(k);
  return v ? static_cast<int>(*v) : 0;
}

uint64_t Args::u64(int k) const {
  ScriptVariant* v = at(k);
  return v ? static_cast<unsigned long long>(*v) : 0;
}

bool Args::flag(int k) const {
  ScriptVariant* v = at(k);
  return v ? static_cast<bool>(*v) : false;
}

const char* Args::text(int k) const {
  ScriptVariant* v = at(k);
  const char* s = v ? static_cast<const char*>(*v) : nullptr;
  return s ? s : "";
}

uint8_t Args::byte(int k) const {
  ScriptVariant* v = at(k);
  return v ? static_cast<uint8_t>(static_cast<char>(*v)) : 0;
}

uint32_t Args::uint(int k) const {
  ScriptVariant* v = at(k);
  return v ? static_cast<unsigned int>(*v) : 0;
}

uint16_t Args::ushort(int k) const {
  ScriptVariant* v = at(k);
  return v ? static_cast<unsigned short>(*v) : 0;
}

// Refuses a count that one byte cannot carry: 256 would wrap to 0 and announce an empty list ahead
// of its elements. On failure out is left unchanged, so the caller must test the result first.
bool Args::countByte(int64_t count, uint8_t& out) const {
  if (count < 0 || count > 255) {
    Dov::XLogError("%s: count %lld does not fit its byte; nothing is sent", m_sender,
                   static_cast<long long>(count));
    return false;
  }
  out = static_cast<uint8_t>(count);
  return true;
}

}  // namespace GameRecord
