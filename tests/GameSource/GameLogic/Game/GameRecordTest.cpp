// The record framework on its own: the record descriptions against their stated sizes, and the
// bounds of the reply reader and the argument reader.
#include <gtest/gtest.h>
#include <algorithm>
#include "GameSource/GameLogic/Game/GameLogicRecords.h"
#include "GameSource/GameLogic/Game/GameRecord.h"
#include "GameSource/GameLogic/Game/GameTestSupport.h"
#include "GameSource/GameLogic/LogicVariant.h"
#include "Network/NetPacket.h"
#include "androidhost/AndroidLog.h"
#include "engine/ReleasePool.h"

using namespace gametest;
using namespace GameRecord;

namespace {

// Turns a script value into the same text notation the expected values are written in, calling
// itself for dictionary and array elements, so a whole nested result is compared as one string.
// Int and Int64 both go through N, so the text does not show which of the two integer types was
// used.
std::string describe(const CPelLuaValue& v) {
  switch (v.getType()) {
    case CPelLuaValueTypeInt: return N(v.intValue());
    case CPelLuaValueTypeInt64: return N(v.int64Value());
    case CPelLuaValueTypeBoolean: return B(v.booleanValue());
    case CPelLuaValueTypeString: return S(v.stringValue());
    case CPelLuaValueTypeDict: {
      std::vector<Entry> entries;
      for (const auto& kv : v.dictValue()) entries.emplace_back(kv.first, describe(kv.second));
      return D(entries);
    }
    case CPelLuaValueTypeArray: {
      std::vector<std::string> items;
      for (const CPelLuaValue& item : v.arrayValue()) items.push_back(describe(item));
      return A(items);
    }
    // A type without a case above becomes "?", which makes the comparison fail visibly instead of
    // passing unnoticed.
    default: return "?";
  }
}

std::string describe(const LuaList& list) { return describe(array(list)); }

// Counts over the whole recent log, so a test that expects an exact number clears the log before
// it reads anything.
size_t errorLines() {
  size_t n = 0;
  for (const androidhost::LogLine& line : androidhost::recentLogLines())
    if (line.text.find("|ERR|") != std::string::npos) ++n;
  return n;
}

// Every described field lies inside its record and no two fields share a byte: a wrong offset
// or width in a description fails here before any message shows it.
TEST(RecordLayout, FieldsFitTheirRecordsWithoutOverlap) {
  for (const Record* r : GameRecords::all()) {
    SCOPED_TRACE(r->name);
    std::vector<std::pair<size_t, size_t>> spans;
    for (uint16_t i = 0; i < r->fieldCount; ++i) {
      const Field& f = r->fields[i];
      // The width covers all repeats of a field: two U16 values take 4 bytes, not 2.
      size_t width = fieldWidth(f);
      EXPECT_LE(f.offset + width, r->size) << f.key;
      if (f.kind == Text || f.kind == Custom) {
        EXPECT_GT(f.n, 0) << f.key;
      }
      if (f.kind == Nested || f.kind == Merge) {
        EXPECT_NE(f.nested, nullptr) << f.key;
      }
      // Spans are half-open, so a field may start on the byte where the one before it ends: 5..9
      // followed by 9..12 is no overlap.
      spans.emplace_back(f.offset, f.offset + width);
    }
    // Once sorted by start, comparing neighbours is enough: if no span reaches into the next one,
    // none reaches further.
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].second, spans[i].first);
  }
}

TEST(RecordLayout, ShortFormsEndWithTheirLastField) {
  using namespace GameRecords;
  // The sizes agree with the fixtures: heroRecord writes 96 bytes in its short form and 58 more in
  // its full form, 154 in all.
  EXPECT_EQ(requiredSize(HeroData, kHeroBasicFields), 96u);
  EXPECT_EQ(requiredSize(HeroData), 154u);
  // emailTitle takes 110 bytes and emailText 520, which gives 630; the last 30 bytes equal three
  // emailItem records of 10.
  EXPECT_EQ(requiredSize(EmailInfo, 1), 110u);
  EXPECT_EQ(requiredSize(EmailInfo, 2), 630u);
  EXPECT_EQ(requiredSize(EmailInfo, 3), 660u);
}

// A small record with one field of every shape.
const Field kInner[] = {{"a", U8, 0}, {"b", I16, 1}};
const Record Inner{"inner", 3, kInner};
// Offsets follow each other without gaps, as sampleBytes writes no padding: the two list elements
// take 2 * 3 bytes from 12, so the merged record starts at 18, and the last field ends at 25 + 8 =
// 33. Changing a width means moving the offsets after it and the record size.
const Field kSample[] = {
    {"u", U32, 0},           {"s", I8, 4},          {"name", Text, 5, 4},
    {"pair", Nested, 9, 0, &Inner}, {"list", Nested, 12, 2, &Inner}, {"", Merge, 18, 0, &Inner},
    {"w", U16, 21, 2},       {"big", U64, 25},
};
const Record Sample{"sample", 33, kSample};

Bytes sampleBytes() {
  return Bytes()
      .u32(0xFFFFFFFF)
      .u8(0xFE)
      .raw("abcd")  // a full text field: no zero inside
      .u8(1).u16(0xFFFF)
      .u8(2).u16(3).u8(4).u16(5)
      .u8(6).u16(7)
      .u16(8).u16(9)
      .u64(1ULL << 40);
}

// Shows the conversions: the unsigned 0xFFFFFFFF arrives as -1, the signed byte 0xFE as -2, and
// the merged record puts its "a" and "b" straight into the outer dictionary. The value 1 << 40
// would be lost if it passed through 32 bits.
const std::string kSampleDict =
    D({{"u", N(-1)}, {"s", N(-2)}, {"name", S("abcd")},
       {"pair", D({{"a", N(1)}, {"b", N(-1)}})},
       {"list", A({D({{"a", N(2)}, {"b", N(3)}}), D({{"a", N(4)}, {"b", N(5)}})})},
       {"a", N(6)}, {"b", N(7)}, {"w", A({N(8), N(9)})}, {"big", N(1LL << 40)}});

TEST(RecordReader, ConvertsEveryFieldShape) {
  CNetPacket p = packetOf(1, sampleBytes().str());
  Reader r(p, "test");
  EXPECT_EQ(describe(r.record(Sample)), kSampleDict);
  EXPECT_FALSE(r.faulty());
}

TEST(RecordReader, ShortRecordIsReadFromAZeroedCopyAndLogged) {
  androidhost::clearLogLines();
  // Six bytes hold "u", "s" and the first letter of "name"; every later field has to come out as
  // zero.
  CNetPacket p = packetOf(1, sampleBytes().cut(6).str());
  Reader r(p, "test");
  // The list still has two elements, because their number comes from the description and not from
  // the bytes present. However many fields are missing, one error line is logged.
  EXPECT_EQ(describe(r.record(Sample)),
            D({{"u", N(-1)}, {"s", N(-2)}, {"name", S("a")},
               {"pair", D({{"a", N(0)}, {"b", N(0)}})},
               {"list", A({D({{"a", N(0)}, {"b", N(0)}}), D({{"a", N(0)}, {"b", N(0)}})})},
               {"a", N(0)}, {"b", N(0)}, {"w", A({N(0), N(0)})}, {"big", N(0)}}));
  EXPECT_TRUE(r.faulty());
  EXPECT_EQ(errorLines(), 1u);
}

TEST(RecordReader, OverCountedListConvertsOnlyWholeRecords) {
  androidhost::clearLogLines();
  // 200 announced, two and a half present.
  CNetPacket p = packetOf(1, Bytes().u8(200).u8(1).u16(2).u8(3).u16(4).u8(5).str());
  Reader r(p, "test");
  // The count byte is read as the argument, before records() starts, so 7 bytes remain: 7 / 3
  // gives two whole records, and the odd byte becomes no third one.
  LuaList list = r.records(Inner, r.u8());
  EXPECT_EQ(describe(list), A({D({{"a", N(1)}, {"b", N(2)}}), D({{"a", N(3)}, {"b", N(4)}})}));
  EXPECT_EQ(errorLines(), 1u);
}

// A negative count is treated as nothing to read, not as a short payload: the list is empty and no
// fault is set, even though a whole record is there.
TEST(RecordReader, NegativeCountConvertsNothing) {
  CNetPacket p = packetOf(1, Bytes().u8(1).u16(2).str());
  Reader r(p, "test");
  EXPECT_TRUE(r.records(Inner, -1).empty());
  EXPECT_FALSE(r.faulty());
}

TEST(RecordReader, EmptyPayloadReadsZerosAndEmptyTexts) {
  CNetPacket p = packetOf(1, "");
  // Pins the precondition of this test: an empty packet has a null contents pointer, so the reads
  // below must cope with that.
  ASSERT_EQ(p.contents(), nullptr);
  Reader r(p, "test");
  EXPECT_EQ(r.u64(), 0u);
  EXPECT_EQ(r.u32(), 0u);
  EXPECT_EQ(r.text(), "");
  EXPECT_TRUE(r.records(Inner, 3).empty());
  // A single record still gives a full dictionary of zeros, while the list read above gives no
  // elements.
  EXPECT_EQ(describe(r.record(Inner)), D({{"a", N(0)}, {"b", N(0)}}));
  EXPECT_TRUE(r.faulty());
}

TEST(RecordReader, TailTextEndsAtThePayloadEnd) {
  // The tail text starts at offset 2, where the fixed part ends, and adds nothing to the record
  // size of 2. Its length is what the payload has left: 5 - 2 = 3 characters, with no zero byte
  // needed.
  const Field fields[] = {{"id", U16, 0}, {"name", TailText, 2}};
  const Record tail{"tail", 2, fields};
  CNetPacket p = packetOf(1, Bytes().u16(5).raw("Abc").str());
  Reader r(p, "test");
  EXPECT_EQ(describe(r.record(tail)), D({{"id", N(5)}, {"name", S("Abc")}}));
}

TEST(RecordReader, TextIntoFixedFieldIsCutAndTheRestConsumed) {
  CNetPacket p = packetOf(1, Bytes().text("abcdefgh").u8(7).str());
  Reader r(p, "test");
  // Filled with non-zero characters, so the terminator after "abc" must be written by the reader.
  // The 7 read afterwards proves that all eight letters and their zero byte were passed over.
  char field[4] = {'x', 'x', 'x', 'x'};
  r.text(field, sizeof field);
  EXPECT_STREQ(field, "abc");
  EXPECT_EQ(r.u8(), 7);
}

TEST(RecordReader, TypedReadPastTheEndYieldsZeroAndStops) {
  CNetPacket p = packetOf(1, Bytes().u8(1).u8(2).u8(3).str());
  Reader r(p, "test");
  // Bytes 1 and 2 make 0x0201, low byte first. The 32-bit read then finds only one byte, returns
  // zero and uses that byte up, so the last read gives 0 and not 3.
  EXPECT_EQ(r.u16(), 0x0201);
  EXPECT_EQ(r.u32(), 0u);  // one byte left: not taken apart
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_EQ(r.u8(), 0);
}

LogicVariant* list(std::initializer_list<int> values) {
  LogicVariant* l = LogicVariant::createArray();
  for (int v : values) l->addVariantWithInt(v);
  return l;
}

TEST(ArgumentReader, PositionsPastTheEndGiveZeroOrEmptyText) {
  Args a(list({300, -1}), "PostMethod_Test");
  EXPECT_EQ(a.size(), 2);
  // Narrow reads keep the low bits: 300 - 256 = 44, and -1 becomes all ones in 16 or 32 bits.
  EXPECT_EQ(a.u8(0), 44);
  EXPECT_EQ(a.u16(1), 0xFFFF);
  EXPECT_EQ(a.u32(1), 0xFFFFFFFFu);
  EXPECT_EQ(a.integer(2), 0);
  EXPECT_EQ(a.u64(5), 0u);
  EXPECT_STREQ(a.text(9), "");
  EXPECT_EQ(a.at(-1), nullptr);
  eng::ReleasePool::current().drain();
}

TEST(ArgumentReader, NullListIsFalseForEveryGuard) {
  Args a(nullptr, "PostMethod_Test");
  EXPECT_FALSE(static_cast<bool>(a));
  EXPECT_FALSE(a.guard(1));
  EXPECT_FALSE(a.present());
  EXPECT_EQ(a.size(), 0);
}

TEST(ArgumentReader, CountByteRefusesWhatTheByteCannotCarry) {
  Args a(nullptr, "PostMethod_Test");
  // Starts at 9 so that the accepted count 0 is seen to be written. Cast to a byte, 256 would turn
  // into 0 and -1 into 255, which is why both are refused. The check works without an argument
  // list.
  uint8_t out = 9;
  EXPECT_TRUE(a.countByte(0, out));
  EXPECT_EQ(out, 0);
  EXPECT_TRUE(a.countByte(255, out));
  EXPECT_EQ(out, 255);
  EXPECT_FALSE(a.countByte(256, out));
  EXPECT_FALSE(a.countByte(-1, out));
}

}  // namespace
