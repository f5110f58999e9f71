/*
 * Checks the pixel format conversions, the blend of two packed colours, and the image object that
 * stores pixels in its own memory or in a buffer the caller lends. Images come from
 * PelImage::create, which returns null for sizes it refuses, and go back through release. The last
 * argument of setPixel chooses between a plain store and a mix with the pixel already there.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include "image/PelImage.h"

namespace {

TEST(PixelFunctionsTest, ConversionsAndBlend) {
  EXPECT_EQ(A8R8G8B8toR5G6B5(0xFFFFFFFFu), 0xFFFF);
  EXPECT_EQ(A8R8G8B8toR5G6B5(0x00FF0000u), 0xF800);
  // The low bits lost in 565 come back as zeros, not as copies of the high bits, so white returns
  // as F8 FC F8.
  EXPECT_EQ(R5G6B5toA8R8G8B8(0xFFFF), 0xFFF8FCF8u);
  EXPECT_EQ(R5G6B5toA8R8G8B8(0x07E0), 0xFF00FC00u);
  struct Case {
    uint32_t dst, src, expected;
  } blends[] = {
      {0xFF102030u, 0x00FFFFFFu, 0xFF102030u},  // alpha 0 keeps dst
      {0xFF102030u, 0xFFAABBCCu, 0xFFAABBCCu},  // alpha 255 takes src
      // alpha 128 weights the source by 129/256: 0 + (129 * 200) >> 8 = 100
      {0xFF000000u, 0x80C8C8C8u, 0x80646464u},
  };
  for (const Case& c : blends) EXPECT_EQ(PixelBlend32(c.dst, c.src), c.expected) << std::hex << c.src;
}

TEST(PelImageTest, PixelsOfEachFormatAndOutsideTheImage) {
  struct Case {
    PelPixelFormat format;
    PelColor in, out;
  } cases[] = {
      {PelPixelFormat_RGBA8888, {10, 20, 30, 40}, {10, 20, 30, 40}},
      {PelPixelFormat_RGB888, {10, 20, 30, 40}, {10, 20, 30, 255}},
      {PelPixelFormat_RGB565, {0xFF, 0x84, 0x10, 0}, {0xF8, 0x84, 0x10, 0xFF}},
      {PelPixelFormat_Gray, {1, 2, 3, 4}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    PelImage* image = PelImage::create(c.format, 3, 2, nullptr, true);
    ASSERT_NE(image, nullptr);
    // Rows are not padded: three RGB888 pixels take 9 bytes, not 12.
    EXPECT_EQ(image->getPitch(), 3 * PelImage::getBitsPerPixelFromFormat(c.format) / 8);
    image->setPixel(2, 1, c.in, false);
    PelColor got = image->getPixel(2, 1);
    EXPECT_EQ((std::array<int, 4>{got.r, got.g, got.b, got.a}), (std::array<int, 4>{c.out.r, c.out.g, c.out.b, c.out.a}));
    // One step beyond each edge. With unpadded rows, x = 3 on row 0 would be the address of pixel
    // (0, 1), so the zero read back shows that x itself is checked.
    for (auto xy : {std::pair<int, int>{3, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
      image->setPixel(xy.first, xy.second, c.in, true);  // nothing written (ASan watches)
      PelColor outside = image->getPixel(xy.first, xy.second);
      EXPECT_EQ(outside.a + outside.r, 0);
    }
    image->release();
  }
}

TEST(PelImageTest, BlendedSetPixelMixesWithThePixelBelow) {
  PelImage* image = PelImage::create(PelPixelFormat_RGBA8888, 1, 1, nullptr, true);
  ASSERT_NE(image, nullptr);
  image->setPixel(0, 0, {0, 0, 0, 255}, false);
  // Needs the opaque black stored first: (129 * 200) >> 8 = 100 over 0, while the alpha becomes
  // the source's 128 and is not mixed.
  image->setPixel(0, 0, {200, 200, 200, 128}, true);
  PelColor c = image->getPixel(0, 0);
  EXPECT_EQ(c.r, 100);
  EXPECT_EQ(c.a, 128);
  image->release();
}

TEST(PelImageTest, SizesAreCheckedIn64BitsBeforeAllocation) {
  struct Case {
    const char* name;
    int width, height;
    PelPixelFormat format;
  } refused[] = {
      {"negativeWidth", -1, 4, PelPixelFormat_RGBA8888},
      {"negativeHeight", 4, -4, PelPixelFormat_RGB888},
      {"wrapsTo0In32Bits", 65536, 16384, PelPixelFormat_RGBA8888},
      {"sideBeyondCap", PelImage::kMaxSide + 1, 1, PelPixelFormat_RGB565},
      {"bytesBeyondCap", 16384, 16384, PelPixelFormat_RGBA8888},
  };
  // 65536 x 16384 x 4 is exactly 2^32. 16384 x 16384 x 4 is 2^30, which fits in 32 bits, so only a
  // limit can refuse it.
  for (const Case& c : refused) EXPECT_EQ(PelImage::create(c.format, c.width, c.height, nullptr, true), nullptr) << c.name;
  PelImage* empty = PelImage::create(PelPixelFormat_RGB888, 0, 0, nullptr, true);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->getDataSizeInBytes(), 0u);
  empty->release();
}

TEST(PelImageTest, BorrowedBufferIsNotFreed) {
  uint8_t pixels[2 * 2 * 3] = {};
  PelImage* image = PelImage::create(PelPixelFormat_RGB888, 2, 2, pixels, false);
  ASSERT_NE(image, nullptr);
  image->setPixel(1, 1, {7, 8, 9, 0}, false);
  // Row 1 starts at byte 6 and pixel 1 three bytes later, with red first: 6 + 3 = 9.
  EXPECT_EQ(pixels[9], 7);
  image->release();  // ASan would report a free of a stack buffer
}

}  // namespace
