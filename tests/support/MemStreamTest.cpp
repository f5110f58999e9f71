/*
 * Checks MemStream, a growable byte stream in memory that keeps a position, a written length and a
 * storage capacity apart. The cases follow a write as it enlarges the storage, then the seek
 * rules, and at the end who owns the buffer. The growth limit and the growth callback are static
 * and shared by all streams, so the tests that change them save the old value and put it back.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "PelMemory/PelMemoryAllocator.h"
#include "support/AssertBoxes.h"
#include "support/MemStream.h"

namespace {

// Moves the position: it rewinds first and leaves the stream at the end of its data.
std::string Contents(MemStream& s) {
  std::string out(s.GetLength(), '\0');
  s.Seek(0, 0);
  out.resize(s.Read(out.data(), s.GetLength()));
  return out;
}

TEST(MemStream, GrowsByDoublingOrJustEnough) {
  const struct {
    unsigned write;
    unsigned capacity;
  } cases[] = {{1024, 1024}, {1500, 2048}, {5000, 5000}};
  for (const auto& c : cases) {
    MemStream s;
    std::vector<char> bytes(c.write, 'a');
    EXPECT_EQ(s.Write(bytes.data(), c.write), c.write);
    EXPECT_EQ(s.GetCapacity(), c.capacity) << c.write;
    EXPECT_EQ(s.GetLength(), c.write);
    EXPECT_EQ(s.GetPosition(), c.write);
  }
}

TEST(MemStream, GrowthIsBoundedByTheLimit) {
  unsigned saved = MemStream::GetDefaultGrowSizeLimit();
  MemStream::SetDefaultGrowSizeLimit(256);
  MemStream::SetDefaultGrowSizeLimit(0);  // ignored
  EXPECT_EQ(MemStream::GetDefaultGrowSizeLimit(), 256u);
  MemStream s;
  std::vector<char> bytes(1100, 'b');
  s.Write(bytes.data(), 1100);
  // Doubling would add 1024 bytes, but the limit allows 256, and 1280 is enough for the 1100
  // written.
  EXPECT_EQ(s.GetCapacity(), 1024u + 256u);
  MemStream::SetDefaultGrowSizeLimit(saved);
}

TEST(MemStream, APolicyThatGivesTooLittleMovesNothing) {
  auto saved = MemStream::GetStreamGrowCallback();
  // For the 2000-byte write this policy offers 1025 bytes. The write is then refused as a whole,
  // with one box and no partial data.
  MemStream::SetStreamGrowCallback([](unsigned capacity, unsigned, unsigned) { return capacity + 1; });
  MemStream::SetStreamGrowCallback(nullptr);  // ignored
  MemStream s;
  std::vector<char> bytes(2000, 'c');
  zortest::AssertBoxes boxes;
  EXPECT_EQ(s.Write(bytes.data(), 2000), 0u);
  EXPECT_EQ(s.GetLength(), 0u);
  EXPECT_EQ(boxes.count(), 1);
  MemStream::SetStreamGrowCallback(saved);
}

TEST(MemStream, SeekRules) {
  // Each case starts at position 10, with length 10 and capacity 1024, and a refused seek stays at
  // 10. From the start the target may lie beyond the storage. From the current position it must
  // stay inside: 10 + 1013 = 1023 passes, 1024 doesn't. From the end the offset is subtracted, so
  // 4 gives 6 and -1 would give 11, past the length.
  const struct {
    const char* name;
    int offset, whence;
    bool ok;
    unsigned position;
  } cases[] = {
      {"start", 3, 0, true, 3},
      {"start negative", -1, 0, false, 10},
      {"start past the storage", 5000, 0, true, 5000},
      {"current back", -4, 1, true, 6},
      {"current before the start", -11, 1, false, 10},
      {"current to the last byte of storage", 1013, 1, true, 1023},
      {"current past the storage", 1014, 1, false, 10},
      {"end counts backwards", 4, 2, true, 6},
      {"end itself", 0, 2, true, 10},
      {"end before the start", 11, 2, false, 10},
      {"end past the length", -1, 2, false, 10},
      {"unknown whence", 0, 3, false, 10},
  };
  for (const auto& c : cases) {
    MemStream s;
    s.Write("0123456789", 10);
    EXPECT_EQ(s.Seek(c.offset, c.whence), c.ok) << c.name;
    EXPECT_EQ(s.GetPosition(), c.position) << c.name;
  }
}

TEST(MemStream, AWriteAfterSeekingPastTheStorageGrowsAndZeroFillsTheGap) {
  MemStream s;
  s.Write("ab", 2);
  // The seek alone changes neither length nor contents. The write at 3000 ends at 3100, and the
  // 2998 bytes after "ab" must read as zeros.
  ASSERT_TRUE(s.Seek(3000, 0));
  std::vector<char> tail(100, 'z');
  ASSERT_EQ(s.Write(tail.data(), 100), 100u);
  EXPECT_GE(s.GetCapacity(), 3100u);
  EXPECT_EQ(s.GetLength(), 3100u);
  EXPECT_EQ(Contents(s), "ab" + std::string(2998, '\0') + std::string(100, 'z'));
}

TEST(MemStream, ReadsStopAtTheWrittenLength) {
  MemStream s;
  s.Write("hello", 5);
  char buffer[8];
  s.Seek(3, 0);
  EXPECT_EQ(s.Read(buffer, 8), 2u);
  EXPECT_EQ(std::string(buffer, 2), "lo");
  // 900 is inside the storage but past the five written bytes, so nothing may be read.
  s.Seek(900, 0);
  EXPECT_EQ(s.Read(buffer, 8), 0u);
}

TEST(MemStream, ABorrowedBufferIsReadOnlyAndNotFreed) {
  char bytes[] = "const";
  {
    // The array lives on the stack, so the stream's destructor must leave it alone.
    MemStream s(bytes, 5, true);
    EXPECT_EQ(s.Write("X", 1), 0u);
    EXPECT_EQ(Contents(s), "const");
  }
  EXPECT_EQ(std::string(bytes), "const");
}

TEST(MemStream, StrHandsTheBufferToTheCaller) {
  void* block;
  {
    MemStream s;
    s.Write("kept", 4);
    // After Str the block outlives the stream, and the caller has to give it back through
    // PelMemoryAllocator::Free.
    block = s.Str();
  }
  EXPECT_EQ(std::string(static_cast<char*>(block), 4), "kept");
  PelMemoryAllocator::Free(block);
}

}  // namespace
