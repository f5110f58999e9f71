/*
 * Exercises the write side of CPacketBuffer and the read side of CNetPacket as byte sequences.
 * Writes go in at wpos and are compared through written(), while reads start from a payload
 * wrapped by received() and advance rpos. Capacity and write position are separate: size() gives
 * the capacity, wpos() the bytes written. Several tests also watch the shared list of message
 * boxes, which has to be cleared before its entries are counted.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Network/NetPacket.h"
#include "engine/MessageBox.h"

namespace {

std::vector<uint8_t> written(const CPacketBuffer& b) {
  return std::vector<uint8_t>(b.contents(), b.contents() + b.wpos());
}

// A received packet as the connection builds it: capacity = write position = payload length.
CNetPacket received(const std::vector<uint8_t>& payload) {
  CNetPacket p(1, payload.size());
  // An empty vector may return a null data pointer, so append is skipped and the packet stays
  // without storage.
  if (!payload.empty()) p.append(payload.data(), payload.size());
  return p;
}

TEST(PacketBuffer, AppendsLittleEndianWithinTheReservation) {
  CNetPacket p(7, 200);
  p << uint8_t(1) << uint16_t(2) << uint32_t(3);
  // The three writes take 1 + 2 + 4 = 7 bytes, while size() keeps reporting the 200 reserved.
  EXPECT_EQ(p.wpos(), 7u);
  EXPECT_EQ(written(p), (std::vector<uint8_t>{1, 2, 0, 3, 0, 0, 0}));
  EXPECT_EQ(p.size(), 200u);
  EXPECT_EQ(p.GetOpcode(), 7);
}

TEST(PacketBuffer, GrowsToExactlyTheSizeNeeded) {
  CNetPacket p(1, 200);
  std::vector<uint8_t> bytes(201, 0xAB);
  p.append(bytes.data(), bytes.size());
  EXPECT_EQ(p.size(), 201u);
  // The buffer is full at 201, so one more byte makes it 202: growth adds no spare room.
  p << uint8_t(1);
  EXPECT_EQ(p.size(), 202u);
}

TEST(PacketBuffer, StringsEndWithExactlyOneZero) {
  eng::clearMessageBoxes();
  struct Case {
    const char* name;
    std::vector<uint8_t> expected;
    void (*put)(CPacketBuffer&);
  } cases[] = {
      {"empty std::string", {0}, [](CPacketBuffer& b) { b << std::string(); }},
      {"null text", {0}, [](CPacketBuffer& b) { b << static_cast<const char*>(nullptr); }},
      {"abc", {0x61, 0x62, 0x63, 0}, [](CPacketBuffer& b) { b << "abc"; }},
  };
  for (const Case& c : cases) {
    CPacketBuffer b(16);
    c.put(b);
    EXPECT_EQ(written(b), c.expected) << c.name;
  }
  // Null text counts as empty text: it writes the lone terminator and raises no message box.
  EXPECT_TRUE(eng::shownMessageBoxes().empty());
}

TEST(PacketBuffer, StringReadStopsAtZeroOrAtTheEnd) {
  CNetPacket a = received({0x61, 0x62, 0x00, 0x63});
  std::string s;
  a >> s;
  EXPECT_EQ(s, "ab");
  EXPECT_EQ(a.rpos(), 3u);
  CNetPacket b = received({0x61, 0x62});
  // s still holds "ab" from the first read, so the result also shows that a read replaces the old
  // text instead of appending to it.
  b >> s;
  EXPECT_EQ(s, "ab");
  EXPECT_EQ(b.rpos(), 2u);
}

TEST(PacketBuffer, FixedFieldTextStaysInsideTheField) {
  CNetPacket p = received({'a', 'b', 'c', 'd', 'e', 'f', 0, 'x', 0});
  char field[4];
  std::memset(field, 'Z', sizeof field);
  // Four bytes hold three characters and the terminator, so "abcdef" is cut to "abc", yet reading
  // goes on past its zero to position 7, where "x" begins.
  p >> field;
  EXPECT_STREQ(field, "abc");
  EXPECT_EQ(p.rpos(), 7u);  // the rest of the long text is consumed
  char next[4];
  p >> next;
  EXPECT_STREQ(next, "x");
}

TEST(PacketBuffer, EmptyReceivedPacketHasNoStorage) {
  CNetPacket p = received({});
  EXPECT_EQ(p.size(), 0u);
  EXPECT_EQ(p.contents(), nullptr);
  // Starts non-zero so that the check proves the failed read stores a zero.
  uint32_t v = 7;
  p >> v;
  EXPECT_EQ(v, 0u);
}

TEST(PacketBuffer, RbufDoesNotMoveTheReadPosition) {
  CNetPacket p = received({1, 2, 3});
  EXPECT_EQ(p.rbuf(), p.rbuf());
  EXPECT_EQ(p.rpos(), 0u);
}

// Every typed read is bounded by the payload; the 64-bit one included, and it stays silent.
TEST(PacketBuffer, ReadsPastThePayloadYieldZeroAndStayInside) {
  struct Case {
    const char* name;
    size_t payload;
    bool box;
    uint64_t (*readOne)(CNetPacket&);
  } cases[] = {
      {"uint8 from nothing", 0, true, [](CNetPacket& p) { uint8_t v = 9; p >> v; return uint64_t(v); }},
      {"uint16 from 1 byte", 1, true, [](CNetPacket& p) { uint16_t v = 9; p >> v; return uint64_t(v); }},
      {"uint32 from 3 bytes", 3, true, [](CNetPacket& p) { uint32_t v = 9; p >> v; return uint64_t(v); }},
      {"int64 from 7 bytes", 7, true, [](CNetPacket& p) { int64_t v = 9; p >> v; return uint64_t(v); }},
      {"uint64 from 7 bytes", 7, false, [](CNetPacket& p) { uint64_t v = 9; p >> v; return v; }},
      {"uint64 from nothing", 0, false, [](CNetPacket& p) { uint64_t v = 9; p >> v; return v; }},
      {"double from 4 bytes", 4, true, [](CNetPacket& p) { double v = 9; p >> v; return uint64_t(v); }},
  };
  for (const Case& c : cases) {
    eng::clearMessageBoxes();
    // The 0xEE filling makes a partly completed read show up as a non-zero value.
    CNetPacket p = received(std::vector<uint8_t>(c.payload, 0xEE));
    EXPECT_EQ(c.readOne(p), 0u) << c.name;
    // A failed read uses up the bytes that were left: a uint32 read from 3 bytes ends at position
    // 3, not 0.
    EXPECT_EQ(p.rpos(), c.payload) << c.name;
    EXPECT_EQ(eng::shownMessageBoxes().size(), c.box ? 1u : 0u) << c.name;
  }
}

TEST(PacketBuffer, ShortRawReadCopiesWhatIsThereAndZeroesTheRest) {
  CNetPacket p = received({1, 2, 3});
  uint8_t dst[6];
  std::memset(dst, 0xCC, sizeof dst);
  p.read(dst, sizeof dst);
  EXPECT_EQ(std::vector<uint8_t>(dst, dst + 6), (std::vector<uint8_t>{1, 2, 3, 0, 0, 0}));
  EXPECT_EQ(p.rpos(), 3u);
}

TEST(PacketBuffer, PeekTextEndsAtZeroFieldEndOrPayloadEnd) {
  CNetPacket p = received({'a', 'b', 0, 'c', 'd', 'e', 'f', 'g'});
  EXPECT_EQ(p.peekText(0, 8), "ab");
  EXPECT_EQ(p.peekText(3, 2), "cd");
  EXPECT_EQ(p.peekText(5, 32), "efg");
  EXPECT_EQ(p.peekText(8, 32), "");
  EXPECT_EQ(p.peekText(400, 32), "");
  // Four bytes from offset 5 would end at 9, past the payload of 8, so the peek gives 0 instead of
  // a partial value.
  EXPECT_EQ(p.peek<uint32_t>(5), 0u);
  // Offset 3 holds 'c' (0x63) and then 'd' (0x64); with the low byte first this is 0x6463.
  EXPECT_EQ(p.peek<uint16_t>(3), 0x6463u);
}

// The first byte is a mask with one bit per non-zero byte of the value, lowest first, and only
// those bytes follow. For 0xFF0001, bytes 0 and 2 are non-zero, so the mask is 0x05, followed by
// 01 and FF.
TEST(PacketBuffer, PackGuidRoundTrips) {
  struct Case {
    uint64_t value;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {0x0000000000FF0001ull, {0x05, 0x01, 0xFF}},
      {0, {0x00}},
      {0xFFFFFFFFFFFFFFFFull, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    CPacketBuffer b(16);
    b.appendPackGUID(c.value);
    EXPECT_EQ(written(b), c.bytes);
    CNetPacket r = received(c.bytes);
    uint64_t out = 1;
    r.readPackGUID(out);
    EXPECT_EQ(out, c.value);
  }
  eng::clearMessageBoxes();
  CNetPacket cut = received({0x03, 0x01});  // mask promises two bytes, one is there
  uint64_t out = 0;
  cut.readPackGUID(out);
  // The byte that is present is kept as the low one and the absent one counts as zero, with one
  // message box for the short read.
  EXPECT_EQ(out, 1u);
  EXPECT_EQ(eng::shownMessageBoxes().size(), 1u);
}

TEST(PacketBuffer, CopyDuplicatesTheStorage) {
  CPacketBuffer a(8);
  a << uint32_t(0x01020304);
  CPacketBuffer b(a);
  // Changes the source after the copy; with shared storage b would read 0x010203FF.
  a.put(0, reinterpret_cast<const uint8_t*>("\xFF"), 1);
  EXPECT_EQ(b.size(), 8u);
  EXPECT_EQ(b.wpos(), 4u);
  EXPECT_EQ(b.read<uint32_t>(0), 0x01020304u);
}

}  // namespace
