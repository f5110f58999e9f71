/*
 * Collects the header, attacks and effects of one battle and prints them as Lua assignments,
 * driven by the field tables of BattleRecords. A battle runs from enableSnapshot through the
 * setters, which copy what they are given; setAttackEffectInfo has to come last because it ends in
 * save, which builds the three texts and writes them one after another. The two lists share
 * makeList, while the header has a loop of its own because it also holds names, arrays and a
 * 64-bit value.
 */
#include "GameSource/GameLogic/Game/BattleSnapshot.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "support/File.h"
#include "support/Log.h"

using GameRecord::Field;
using GameRecord::Record;

namespace {

const char kSnapshotFile[] = "1.lua";
constexpr unsigned kFileBuffer = 32768;

// One formatted line appended to the text. The longest line (a name of 32 bytes, each escaped
// to four characters) stays far below the buffer.
void line(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void line(std::string& out, const char* format, ...) {
  char buffer[256];
  va_list ap;
  va_start(ap, format);
  // vsnprintf returns the length the whole text needs, not what it stored. A result of 300
  // therefore appends the 255 characters that fit, without the closing zero, and a negative
  // result, an error, appends nothing.
  int n = std::vsnprintf(buffer, sizeof buffer, format, ap);
  va_end(ap);
  if (n > 0) out.append(buffer, static_cast<size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
}

// Packed fields can lie at unaligned addresses, such as the 32-bit idStage at offset 6. Copying
// the bytes is valid there, while reading through a cast pointer would be undefined behaviour.
template <class T>
T load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// A field as the file prints it: 32-bit values signed (a uint32 above 2^31 - 1 prints
// negative), 64-bit values as signed 64-bit.
long long value(GameRecord::Kind kind, const uint8_t* p) {
  // The narrow kinds stay unsigned: 0xFFFF as U16 gives 65535, but 0xFFFFFFFF as U32 gives -1.
  // Text has no number and gives 0; makeBattleInfo handles it before it would get here.
  switch (kind) {
    case GameRecord::U8: return p[0];
    case GameRecord::U16: return load<uint16_t>(p);
    case GameRecord::U32: return load<int32_t>(p);
    case GameRecord::U64: return load<int64_t>(p);
    default: return 0;
  }
}

// The step from one element of a header array to the next. The default stands for U64.
size_t width(GameRecord::Kind kind) {
  switch (kind) {
    case GameRecord::U8: return 1;
    case GameRecord::U16: return 2;
    case GameRecord::U32: return 4;
    default: return 8;
  }
}

// The bytes of a name field up to its first zero, as the inside of a double-quoted Lua 5.1
// literal: an unescaped quote would end the string and let the rest of the name run as code.
std::string luaQuoted(const char* field, size_t size) {
  // A name that fills its field has no zero; the search then stops at the field's end and the
  // whole size counts.
  const void* zero = std::memchr(field, 0, size);
  size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - field) : size;
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(field[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        // Byte 7 followed by the character 1 becomes \0071, which Lua reads back as those two; \71
        // would be read as the letter G.
        if (c < 32 || c == 127) {
          char code[8];
          std::snprintf(code, sizeof code, "\\%03u", c);  // three digits: a digit after it stays apart
          out += code;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

// Each record gets a do block with its own local, which ends with the block. Declared side by side
// in one scope, the locals of a long list would run into Lua's limit of 200 per function. With a
// count of 0 the text is just the empty table and `first` is not read.
std::string makeList(const char* name, const Record& record, const uint8_t* first, size_t count) {
  std::string out;
  line(out, "local %s = {} \n", name);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = first + i * record.size;
    out += "do \n";
    out += "   local info = {} \n";
    for (uint16_t f = 0; f < record.fieldCount; ++f) {
      const Field& field = record.fields[f];
      // The element count is not looked at and the value is cut to int, which fits the attack and
      // effect tables: they hold single values of at most 32 bits. An array or U64 field added to
      // them needs the cases of makeBattleInfo.
      line(out, "  info.%s = %d\n", field.key, static_cast<int>(value(field.kind, p + field.offset)));
    }
    line(out, "   list.append(%s,info) \n", name);
    out += "end \n";
  }
  return out;
}

}  // namespace

// The struct has no initialisers of its own, so without this a save before setBattleInfo would
// print indeterminate bytes.
BattleSnapshot::BattleSnapshot() { std::memset(&m_battle, 0, sizeof m_battle); }

void BattleSnapshot::enableSnapshot(int first, int second) {
  std::memset(&m_battle, 0, sizeof m_battle);
  m_attacks.clear();
  m_effects.clear();
  m_first = first;
  m_second = second;
}

// A null pointer keeps the header as it is, unlike the list setters, which empty their list on
// null.
void BattleSnapshot::setBattleInfo(const _BATTLE_INFO* info) {
  if (info) std::memcpy(&m_battle, info, sizeof m_battle);
}

void BattleSnapshot::setAttackInfo(const _ATTACK_INFO* attacks, int count) {
  m_attacks.clear();
  if (attacks && count > 0) m_attacks.assign(attacks, attacks + count);
}

// The file is written even for no effects, so a battle without them still gets its file. A header
// or attack list set after this call waits for the next save.
void BattleSnapshot::setAttackEffectInfo(const _ATTACK_EFFECT_INFO* effects, int count) {
  m_effects.clear();
  if (effects && count > 0) m_effects.assign(effects, effects + count);
  save();
}

std::string BattleSnapshot::makeBattleInfo() const {
  const uint8_t* battle = reinterpret_cast<const uint8_t*>(&m_battle);
  const Record& record = BattleRecords::BattleInfo;
  std::string out = "local BattleInfo = {} \n";
  for (uint16_t f = 0; f < record.fieldCount; ++f) {
    const Field& field = record.fields[f];
    const uint8_t* p = battle + field.offset;
    if (field.kind == GameRecord::Text) {
      line(out, "BattleInfo.%s = \"%s\" \n", field.key,
           luaQuoted(reinterpret_cast<const char*>(p), field.n).c_str());
    } else if (field.n == 0 && field.kind == GameRecord::U64) {
      // The int cast of the next case would drop the upper half of a 64-bit value.
      line(out, "BattleInfo.%s = %lld \n", field.key, value(field.kind, p));
    } else if (field.n == 0) {
      line(out, "BattleInfo.%s = %d \n", field.key, static_cast<int>(value(field.kind, p)));
    } else {
      // Elements are added piece by piece to give, for example, {5,0,0,0,0,0,}; Lua accepts the
      // trailing comma.
      line(out, "BattleInfo.%s = {", field.key);
      for (uint16_t i = 0; i < field.n; ++i)
        line(out, "%d,", static_cast<int>(value(field.kind, p + i * width(field.kind))));
      out += "} \n";
    }
  }
  return out;
}

std::string BattleSnapshot::makeAttactInfos() const {
  return makeList("AttactInfos", BattleRecords::AttackInfo,
                  reinterpret_cast<const uint8_t*>(m_attacks.data()), m_attacks.size());
}

std::string BattleSnapshot::makeAttactEffectInfos() const {
  return makeList("AttactEffectInfos", BattleRecords::AttackEffectInfo,
                  reinterpret_cast<const uint8_t*>(m_effects.data()), m_effects.size());
}

void BattleSnapshot::save() {
  std::string header = makeBattleInfo();
  std::string attacks = makeAttactInfos();
  std::string effects = makeAttactEffectInfos();
  File* file = File::create(kSnapshotFile, File::OpenMode_Write, kFileBuffer);
  if (!file) {
    Dov::XLogError("battle snapshot: %s cannot be created", kSnapshotFile);
    return;
  }
  // Passing the texts as C strings loses nothing: luaQuoted ends a name at its first zero, so none
  // is inside.
  file->PutS(header.c_str());
  file->PutS(attacks.c_str());
  file->PutS(effects.c_str());
  // Close reports whether the output got through; release follows either way, as the last use of
  // the file.
  if (!file->Close()) Dov::XLogError("battle snapshot: %s was not written in full", kSnapshotFile);
  file->release();
}
