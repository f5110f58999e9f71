/*
 * Checks a ring buffer that keeps its bytes in up to two regions of one block: A, which is read
 * first, and B, which opens at the start of the block. Each fixture test gets a fresh 16-byte
 * buffer, then writes and removes chosen amounts to force one layout. Sizes, free space and start
 * pointers show where the bytes went, and consecutive byte values show their order.
 */
#include <gtest/gtest.h>
#include <numeric>
#include <vector>
#include "Network/NetworkBuffer.h"

namespace {

std::vector<uint8_t> seq(size_t n, uint8_t from) {
  std::vector<uint8_t> v(n);
  std::iota(v.begin(), v.end(), from);
  return v;
}

struct Ring : ::testing::Test {
  CNetworkBuffer buf;
  void SetUp() override { ASSERT_TRUE(buf.Initialize(16)); }
};

TEST_F(Ring, NewBytesOpenRegionBWhenTheSpaceBeforeAIsLarger) {
  uint8_t* block = buf.getBuffer();
  // The temporary vector lives until the end of the full expression, so its data() pointer stays
  // valid throughout the write.
  ASSERT_TRUE(buf.write(seq(10, 0).data(), 10));
  buf.remove(8);
  // A now holds bytes 8 and 9, with 8 bytes free before it and 6 after, so these six go to the
  // front.
  ASSERT_TRUE(buf.write(seq(6, 100).data(), 6));
  EXPECT_EQ(buf.getSize(), 8u);
  EXPECT_EQ(buf.getContiguiousBytes(), 2u);
  EXPECT_EQ(buf.getBufferStart(), block + 8);
  // Draining A makes B region A in place.
  buf.remove(2);
  EXPECT_EQ(buf.getContiguiousBytes(), 6u);
  EXPECT_EQ(buf.getBufferStart(), block);
  EXPECT_EQ(buf.getBFreeSpace(), 0u);
  EXPECT_EQ(buf.getBufferStart()[0], 100);
}

TEST_F(Ring, BytesGoAfterAWhileThatSpaceIsLarger) {
  uint8_t* block = buf.getBuffer();
  ASSERT_TRUE(buf.write(seq(10, 0).data(), 10));
  buf.remove(4);
  // Here 6 bytes are free after A and only 4 before it, so A grows to 12 and reaches the end of
  // the block.
  ASSERT_TRUE(buf.write(seq(6, 10).data(), 6));
  EXPECT_EQ(buf.getContiguiousBytes(), 12u);
  EXPECT_EQ(buf.getAFreeSpace(), 0u);
  buf.remove(12);
  EXPECT_EQ(buf.getSize(), 0u);
  EXPECT_EQ(buf.getBuffer(), block);
}

TEST_F(Ring, ReadTakesAThenBOrNothing) {
  ASSERT_TRUE(buf.write(seq(10, 0).data(), 10));
  buf.remove(8);
  ASSERT_TRUE(buf.write(seq(6, 10).data(), 6));
  uint8_t out[16] = {};
  // Only 2 + 6 = 8 bytes are held; the refused read must consume none of them.
  EXPECT_FALSE(buf.read(out, 9));
  EXPECT_EQ(buf.getSize(), 8u);
  // Crosses the regions: two bytes from A, then three from B.
  ASSERT_TRUE(buf.read(out, 5));
  EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{8, 9, 10, 11, 12}));
  EXPECT_EQ(buf.getSize(), 3u);
}

TEST_F(Ring, RemovingMoreThanHeldEmptiesTheBuffer) {
  uint8_t* block = buf.getBuffer();
  ASSERT_TRUE(buf.write(seq(10, 0).data(), 10));
  buf.remove(8);
  ASSERT_TRUE(buf.write(seq(6, 10).data(), 6));
  buf.remove(100);
  EXPECT_EQ(buf.getSize(), 0u);
  EXPECT_EQ(buf.getBuffer(), block);
  EXPECT_EQ(buf.getSpace(), 16u);
}

TEST_F(Ring, WriteNeverWritesPartially) {
  ASSERT_TRUE(buf.write(seq(10, 0).data(), 10));
  // Just 16 - 10 = 6 bytes are free, one too few.
  EXPECT_FALSE(buf.write(seq(7, 0).data(), 7));
  EXPECT_EQ(buf.getSize(), 10u);
}

// Split free space: once B exists the 6 bytes after A are out of reach; compacting makes all
// 12 free bytes one piece and keeps the reading order.
TEST_F(Ring, CompactJoinsTheFreeSpaceAndKeepsTheOrder) {
  ASSERT_TRUE(buf.write(seq(10, 0).data(), 10));
  buf.remove(8);
  ASSERT_TRUE(buf.write(seq(2, 20).data(), 2));
  EXPECT_EQ(buf.getSpace(), 6u);
  EXPECT_EQ(buf.getFreeSpace(), 12u);
  buf.compact();
  EXPECT_EQ(buf.getSpace(), 12u);
  EXPECT_EQ(buf.getContiguiousBytes(), 4u);
  ASSERT_TRUE(buf.write(seq(12, 30).data(), 12));
  std::vector<uint8_t> out(16);
  ASSERT_TRUE(buf.read(out.data(), 16));
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 5), (std::vector<uint8_t>{8, 9, 20, 21, 30}));
  // The last of the twelve new bytes is 30 + 11 = 41.
  EXPECT_EQ(out[15], 41);
}

TEST(RingBuffer, ConnectionSizedBufferOffersTheWholeBlock) {
  CNetworkBuffer buf;
  ASSERT_TRUE(buf.Initialize(65536));
  EXPECT_EQ(buf.getSpace(), 65536u);
}

TEST(RingBuffer, WithoutABlockEverythingRefuses) {
  CNetworkBuffer buf;
  uint8_t b = 1;
  EXPECT_FALSE(buf.write(&b, 1));
  EXPECT_FALSE(buf.read(&b, 1));
  EXPECT_EQ(buf.getSpace(), 0u);
}

}  // namespace
