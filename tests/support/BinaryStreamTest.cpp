/*
 * Checks the byte swapping and the line and string calls of the binary streams, using MemStream as
 * storage in memory. The swap tests first call DoByteSwap() on plain buffers, then go through a
 * write and a read to show that the two undo each other. Misuse is expected to raise an assert box
 * and carry on, so those tests count boxes as well as comparing bytes.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>
#include "support/AssertBoxes.h"
#include "support/MemStream.h"

namespace {

// Each byte equals its own offset, so a result shows where every byte came from.
std::vector<unsigned char> Iota(unsigned n) {
  std::vector<unsigned char> v(n);
  std::iota(v.begin(), v.end(), 0);
  return v;
}

// The table describes a record of 4 + 2 + 2 = 8 bytes, so 16 bytes take it through twice.
TEST(ByteSwap, TableRestartsAfterEachRecord) {
  const unsigned table[] = {4, 2, 2};
  auto data = Iota(16);
  zortest::AssertBoxes boxes;
  BinaryStream::DoByteSwap(data.data(), 16, table, 3);
  const std::vector<unsigned char> want = {3, 2, 1, 0, 5, 4, 7, 6, 11, 10, 9, 8, 13, 12, 15, 14};
  EXPECT_EQ(data, want);
  EXPECT_EQ(boxes.count(), 0);
}

// After one record of 8 bytes, the remaining 4 hold only the next record's first element. That one
// is swapped; the 2-byte element at offset 12 would cross the end, so bytes 12 and 13 keep their
// order.
TEST(ByteSwap, RecordCutShortIsLeftAloneAndReported) {
  const unsigned table[] = {4, 2, 2};
  std::vector<unsigned char> data = Iota(14);  // two bytes past the 12 handed over
  zortest::AssertBoxes boxes;
  BinaryStream::DoByteSwap(data.data(), 12, table, 3);
  const std::vector<unsigned char> want = {3, 2, 1, 0, 5, 4, 7, 6, 11, 10, 9, 8, 12, 13};
  EXPECT_EQ(data, want);
  EXPECT_EQ(boxes.count(), 1);
}

// The 3-byte element stays as it is but still moves the position on, so the pair at offset 3 is
// swapped correctly.
TEST(ByteSwap, OddElementSizeIsSkippedOverAndReported) {
  const unsigned table[] = {3, 2};
  auto data = Iota(5);
  zortest::AssertBoxes boxes;
  BinaryStream::DoByteSwap(data.data(), 5, table, 2);
  EXPECT_EQ(data, (std::vector<unsigned char>{0, 1, 2, 4, 3}));
  EXPECT_EQ(boxes.count(), 1);
}

TEST(ByteSwap, SwappingStreamsReverseEachElementBothWays) {
  const unsigned table[] = {2, 4};
  const unsigned char source[] = {1, 2, 3, 4, 5, 6};
  MemStream out;
  out.SetEndianSwap(true);
  ASSERT_EQ(out.BinaryWrite(source, 6, table, 2), 6u);
  EXPECT_EQ(std::vector<unsigned char>(source, source + 6), (std::vector<unsigned char>{1, 2, 3, 4, 5, 6}))
      << "the caller's bytes are not touched";

  // Reading back without swapping shows the stored order: elements of 2 and 4 bytes turn 1 2 | 3 4
  // 5 6 into 2 1 | 6 5 4 3.
  MemStream in(out.Str(), out.GetLength(), false);
  unsigned char raw[6];
  ASSERT_EQ(in.Read(raw, 6), 6u);
  EXPECT_EQ(std::vector<unsigned char>(raw, raw + 6), (std::vector<unsigned char>{2, 1, 6, 5, 4, 3}));
  in.SetEndianSwap(true);
  ASSERT_TRUE(in.Seek(0, 0));
  ASSERT_EQ(in.BinaryRead(raw, 6, table, 2), 6u);
  EXPECT_EQ(std::vector<unsigned char>(raw, raw + 6), (std::vector<unsigned char>{1, 2, 3, 4, 5, 6}));
}

struct LineCase {
  const char* name;
  std::string input;
  unsigned size;
  std::vector<std::pair<std::string, unsigned>> calls;  // text, bytes consumed
};

// The count covers every byte taken from the stream, including the newline and a dropped carriage
// return: "ab\r\n" stores 2 characters and reports 4. A buffer of 4 holds 3 characters and the
// terminator, so "abcdef" takes two calls and its newline a third. Only a count of 0 means nothing
// was read.
TEST(GetLine, SplitsDropsCarriageReturnsAndBoundsTheBuffer) {
  const LineCase cases[] = {
      {"longer than the buffer", "abcdef\n", 4, {{"abc", 3}, {"def", 3}, {"", 1}, {"", 0}}},
      {"carriage return dropped", "ab\r\ncd", 16, {{"ab", 4}, {"cd", 2}, {"", 0}}},
      {"size one stores nothing", "ab", 1, {{"", 0}}},
  };
  for (const auto& c : cases) {
    std::string bytes = c.input;
    MemStream s(bytes.data(), static_cast<unsigned>(bytes.size()), true);
    for (const auto& [text, consumed] : c.calls) {
      char buffer[32];
      // The filler shows up in the comparison if GetLine() fails to write the terminator.
      std::memset(buffer, 'x', sizeof buffer);
      EXPECT_EQ(s.GetLine(buffer, c.size), consumed) << c.name;
      EXPECT_EQ(std::string(buffer), text) << c.name;
    }
  }
}

// With size 0 there is no room even for the terminator, so the byte must keep its value.
TEST(GetLine, ZeroSizeIsReportedAndWritesNothing) {
  std::string bytes = "abc\n";
  MemStream s(bytes.data(), 4, true);
  char buffer[1] = {'x'};
  zortest::AssertBoxes boxes;
  EXPECT_EQ(s.GetLine(buffer, 0), 0u);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(boxes.count(), 1);
}

TEST(PutS, StopsAtTheFirstByteThatCannotBeWritten) {
  MemStream out;
  EXPECT_EQ(out.PutS("hello"), 5u);
  EXPECT_EQ(out.GetLength(), 5u);
  std::string bytes = "xy";
  MemStream readOnly(bytes.data(), 2, true);
  EXPECT_EQ(readOnly.PutS("hello"), 0u);
  EXPECT_EQ(bytes, "xy");
}

}  // namespace
