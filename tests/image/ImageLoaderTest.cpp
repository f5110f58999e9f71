// The loaders decode files written by libpng and libjpeg themselves; hostile headers are refused
// before any pixel buffer exists (the sanitized build shows the bounded reads).
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "fixtures/ImageFiles.h"
#include "fixtures/MemoryResources.h"
#include "image/PelImageLoader.h"
#include "image/PelImageLoaderJPG.h"
#include "image/PelImageLoaderPNG.h"
#include "image/PelImageLoaderTIF.h"

using zortest::MemoryResources;

namespace {

// Checks the image loaders through their registry and directly, using files generated in memory
// and stored in a fake resource back-end. Good files are compared pixel by pixel with what the
// writer or a direct libjpeg decode reports. Cut or altered files must give a null image, and some
// of those tests also bound how far resident memory grows. The helpers patch size fields inside
// otherwise valid files, so that the size is what the loader has to judge.
class ImageLoaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    resources = MemoryResources::install();
    PelImageLoaderModule::Init();
  }
  // Reverses SetUp: the registry is shut down while the back-end is still installed.
  void TearDown() override {
    PelImageLoaderModule::Shutdown();
    MemoryResources::uninstall();
  }
  // Decodes through the registry; the image is released by the fixture's holder.
  PelImage* load(const std::string& path, const std::string& bytes) {
    std::string key = path;  // the facade asks the back-end with the lower-cased path
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    resources->files[key] = bytes;
    PelImage* image = PelImageLoaderModule::loadImage(path.c_str());
    // The caller gets a borrowed pointer and must not release it, since the holder does. Null is
    // returned but not held.
    if (image) held.emplace_back(image);
    return image;
  }
  // Owns one reference to an image. Moving clears the source, so when the vector grows and
  // destroys its old elements the image is not released twice.
  struct Holder {
    explicit Holder(PelImage* i) : image(i) {}
    Holder(Holder&& o) noexcept : image(o.image) { o.image = nullptr; }
    ~Holder() {
      if (image) image->release();
    }
    PelImage* image;
  };
  MemoryResources* resources = nullptr;
  // Destroyed with the fixture object, after TearDown, so the images outlive both the registry and
  // the back-end.
  std::vector<Holder> held;
};

// Brings 3-byte and 4-byte pixels to one layout for comparison: an RGB pixel 10, 20, 30 becomes
// 10, 20, 30, 255. It steps through the data without row padding, so the rows must be tightly
// packed.
std::vector<uint8_t> asRgba(const PelImage* image) {
  std::vector<uint8_t> out;
  const uint8_t* p = image->getData();
  int bpp = image->getBytesPerPixel();
  for (int i = 0; i < image->getWidht() * image->getHeight(); ++i, p += bpp) {
    out.insert(out.end(), p, p + 3);
    out.push_back(bpp == 4 ? p[3] : 255);
  }
  return out;
}

// Holds two expected formats because the full decode and the header read can disagree about alpha.
struct PngCase {
  const char* name;
  zortest::PngShape shape;
  PelPixelFormat format;
  PelPixelFormat headerFormat;
};

// In this table the header read reports RGBA8888 only for the RGB_ALPHA colour type. Gray with
// alpha, and images with a transparent key or palette alpha, are RGB888 by header yet decode to
// RGBA8888, as in gray8_key and grayAlpha8.
const PngCase kPngCases[] = {
    {"gray1", {PNG_COLOR_TYPE_GRAY, 1}, PelPixelFormat_RGB888, PelPixelFormat_RGB888},
    {"gray2", {PNG_COLOR_TYPE_GRAY, 2}, PelPixelFormat_RGB888, PelPixelFormat_RGB888},
    {"gray4", {PNG_COLOR_TYPE_GRAY, 4}, PelPixelFormat_RGB888, PelPixelFormat_RGB888},
    {"gray8", {PNG_COLOR_TYPE_GRAY, 8}, PelPixelFormat_RGB888, PelPixelFormat_RGB888},
    {"gray16", {PNG_COLOR_TYPE_GRAY, 16}, PelPixelFormat_RGB888, PelPixelFormat_RGB888},
    {"gray8_key", {PNG_COLOR_TYPE_GRAY, 8, false, true}, PelPixelFormat_RGBA8888, PelPixelFormat_RGB888},
    {"grayAlpha8", {PNG_COLOR_TYPE_GRAY_ALPHA, 8}, PelPixelFormat_RGBA8888, PelPixelFormat_RGB888},
    {"grayAlpha16", {PNG_COLOR_TYPE_GRAY_ALPHA, 16}, PelPixelFormat_RGBA8888, PelPixelFormat_RGB888},
    {"rgb8", {PNG_COLOR_TYPE_RGB, 8}, PelPixelFormat_RGB888, PelPixelFormat_RGB888},
    {"rgb16", {PNG_COLOR_TYPE_RGB, 16}, PelPixelFormat_RGB888, PelPixelFormat_RGB888},
    {"rgb8_key", {PNG_COLOR_TYPE_RGB, 8, false, true}, PelPixelFormat_RGBA8888, PelPixelFormat_RGB888},
    {"rgba8", {PNG_COLOR_TYPE_RGB_ALPHA, 8}, PelPixelFormat_RGBA8888, PelPixelFormat_RGBA8888},
    {"rgba16", {PNG_COLOR_TYPE_RGB_ALPHA, 16}, PelPixelFormat_RGBA8888, PelPixelFormat_RGBA8888},
    {"palette1", {PNG_COLOR_TYPE_PALETTE, 1}, PelPixelFormat_RGB888, PelPixelFormat_RGB888},
    {"palette2", {PNG_COLOR_TYPE_PALETTE, 2}, PelPixelFormat_RGB888, PelPixelFormat_RGB888},
    {"palette4", {PNG_COLOR_TYPE_PALETTE, 4}, PelPixelFormat_RGB888, PelPixelFormat_RGB888},
    {"palette8", {PNG_COLOR_TYPE_PALETTE, 8}, PelPixelFormat_RGB888, PelPixelFormat_RGB888},
    {"palette8_alpha", {PNG_COLOR_TYPE_PALETTE, 8, false, true}, PelPixelFormat_RGBA8888, PelPixelFormat_RGB888},
    {"palette2_alpha", {PNG_COLOR_TYPE_PALETTE, 2, false, true}, PelPixelFormat_RGBA8888, PelPixelFormat_RGB888},
    {"interlaced_rgba", {PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false, 13, 11}, PelPixelFormat_RGBA8888,
     PelPixelFormat_RGBA8888},
    {"interlaced_gray4", {PNG_COLOR_TYPE_GRAY, 4, true, false, 9, 9}, PelPixelFormat_RGB888,
     PelPixelFormat_RGB888},
    {"interlaced_palette", {PNG_COLOR_TYPE_PALETTE, 8, true, true, 17, 3}, PelPixelFormat_RGBA8888,
     PelPixelFormat_RGB888},
};

TEST_F(ImageLoaderTest, PngOfEveryKindDecodesToEightBitRgbOrRgba) {
  for (const PngCase& c : kPngCases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> expected;
    std::string file = zortest::writePng(c.shape, &expected);
    PelImage* image = load("img/" + std::string(c.name) + ".png", file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getFormat(), c.format);
    EXPECT_EQ(image->IsHasAlpha(), c.format == PelPixelFormat_RGBA8888);
    EXPECT_FALSE(image->IsPreMulti());
    EXPECT_EQ(image->getWidht(), c.shape.width);
    EXPECT_EQ(image->getHeight(), c.shape.height);
    EXPECT_EQ(asRgba(image), expected);

    PelImageInfo info;
    // Reads the file that load stored above, so it must come after it. For grayAlpha8 the stored
    // key is all lower case, and this lookup relies on the facade lowering the path.
    ASSERT_TRUE(PelImageLoaderModule::loadImageInfo(("img/" + std::string(c.name) + ".png").c_str(), info));
    EXPECT_EQ(info.width, c.shape.width);
    EXPECT_EQ(info.height, c.shape.height);
    EXPECT_EQ(info.format, c.headerFormat);
  }
}

// A linear congruential generator with a fixed start, so the bytes are the same on each run;
// unsigned arithmetic wraps at 32 bits. The top byte of the state is used: the first state is
// 3554416254, which gives 211. Noise compresses badly, which keeps the files long enough for a cut
// to land in pixel data.
std::vector<uint8_t> noise(size_t n) {
  std::vector<uint8_t> bytes(n);
  uint32_t state = 12345;
  for (auto& b : bytes) b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
  return bytes;
}

TEST_F(ImageLoaderTest, TruncatedPngIsAFailureNotHalfAnImage) {
  std::string file = zortest::pngFromRgba(64, 64, noise(64 * 64 * 4));
  ASSERT_NE(load("whole.png", file), nullptr);
  // The cuts fall at three fifths of the file, right after the 8-byte signature, after the width
  // inside the header chunk (8 + 4 + 4 + 4 = 20), and one byte before the end of the last chunk
  // ahead of the 12-byte IEND.
  for (size_t keep : {file.size() * 3 / 5, size_t(8), size_t(20), file.size() - 13}) {
    SCOPED_TRACE(keep);
    EXPECT_EQ(load("cut.png", file.substr(0, keep)), nullptr);
  }
}

// A valid PNG signature and header chunk with the given size, then nothing.
std::string pngHeaderOnly(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType) {
  std::string chunk = "IHDR";
  // PNG integers are big-endian: 16385 is written as 00 00 40 01.
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<char>(v >> shift));
  chunk += std::string{static_cast<char>(depth), static_cast<char>(colorType), 0, 0, 0};
  // The checksum covers the chunk type and its data but not the length. It has to be right, or
  // libpng would reject the header for its checksum and the size would go untested.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()));
  // The explicit length of 12 keeps the embedded zero bytes: 8 bytes of signature, then the chunk
  // length 13.
  std::string out("\x89PNG\r\n\x1a\n\0\0\0\x0d", 12);
  out += chunk;
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(crc >> shift));
  // An image data chunk that holds almost nothing: a decoder that trusts the header would
  // allocate the whole image before noticing.
  out += std::string("\0\0\0\0IDAT\x35\xaf\x06\x1e", 12);
  return out;
}

TEST_F(ImageLoaderTest, HostilePngHeadersAreRefusedBeforeAllocation) {
  // The cases fail for different reasons. 16385 x 1 needs few bytes, so only its side is too long,
  // while 16384 x 16384 at 4 bytes a pixel is 1 GiB with neither side above 16384.
  struct Case {
    const char* name;
    uint32_t width, height;
  } cases[] = {
      {"wrapsIn32Bits", 65536, 16384},  // x 4 bytes wraps to 0 in 32 bits
      {"sideBeyondCap", 16385, 1},
      {"bytesBeyondCap", 16384, 16384},
      {"widthBeyondPng", 0x7FFFFFFF, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = pngHeaderOnly(c.width, c.height, 8, PNG_COLOR_TYPE_RGB_ALPHA);
    EXPECT_EQ(load("bomb.png", file), nullptr);
    // The header read must refuse the same file, so a caller cannot learn an unusable size from
    // it.
    PelImageInfo info;
    EXPECT_FALSE(PelImageLoaderModule::loadImageInfo("bomb.png", info));
  }
}

struct JpegCase {
  const char* name;
  zortest::JpegShape shape;
};

TEST_F(ImageLoaderTest, JpegBaselineProgressiveAndGrayDecodeAsLibjpegDoesToRgb) {
  const JpegCase cases[] = {
      {"baseline", {}},
      {"progressive", {33, 17, false, true}},
      {"gray", {21, 9, true}},
      {"grayProgressive", {8, 24, true, true}},
      // Its whole-image buffers fit beside the output within the cap.
      {"largeProgressive", {2048, 1024, false, true}},
  };
  for (const JpegCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = zortest::writeJpeg(c.shape, zortest::jpegPattern(c.shape));
    PelImage* image = load(std::string(c.name) + ".jpg", file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getFormat(), PelPixelFormat_RGB888);
    EXPECT_FALSE(image->IsHasAlpha());
    int w = 0, h = 0;
    // JPEG is lossy, so the source pattern is no exact reference; libjpeg's own decode of the same
    // file is.
    std::vector<uint8_t> reference = zortest::decodeJpegDirect(file, &w, &h);
    ASSERT_EQ(image->getWidht(), c.shape.width);
    ASSERT_EQ(image->getHeight(), c.shape.height);
    // Checked with ASSERT so that memcmp below does not run past the shorter buffer. It also shows
    // that gray comes out as three bytes a pixel: 21 x 9 gives 567.
    ASSERT_EQ(image->getDataSizeInBytes(), reference.size());
    EXPECT_EQ(0, std::memcmp(image->getData(), reference.data(), reference.size()));

    PelImageInfo info;
    ASSERT_TRUE(PelImageLoaderModule::loadImageInfo((std::string(c.name) + ".jpg").c_str(), info));
    EXPECT_EQ(info.width, c.shape.width);
    EXPECT_EQ(info.height, c.shape.height);
    EXPECT_EQ(info.format, PelPixelFormat_RGB888);
  }
}

TEST_F(ImageLoaderTest, TruncatedJpegIsAFailure) {
  for (bool progressive : {false, true}) {
    zortest::JpegShape shape{64, 64, false, progressive};
    // Full quality on noise makes the scan data large, so half of the file ends inside it.
    shape.quality = 100;
    std::vector<uint8_t> pixels = noise(64 * 64 * 3);
    std::string file = zortest::writeJpeg(shape, pixels);
    SCOPED_TRACE(progressive);
    ASSERT_NE(load("whole.jpg", file), nullptr);
    EXPECT_EQ(load("cut.jpg", file.substr(0, file.size() / 2)), nullptr);
    // Forty bytes end among the leading header segments, before any scan data.
    EXPECT_EQ(load("cut.jpg", file.substr(0, 40)), nullptr);
  }
}

// The frame header's height and width (the two 16-bit fields after the precision byte).
std::string withJpegSize(std::string file, uint16_t width, uint16_t height) {
  // Starts after the two-byte start marker and moves one byte at a time to the first FF C0
  // (baseline) or FF C2 (progressive). The bound keeps the last byte written, i + 8, inside the
  // file.
  for (size_t i = 2; i + 9 < file.size(); ++i) {
    auto marker = static_cast<uint8_t>(file[i + 1]);
    if (static_cast<uint8_t>(file[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
      // The marker and segment length take two bytes each and the precision one, so the height
      // starts at i + 5 and the width follows. Both are big-endian: 16385 becomes 40 01.
      file[i + 5] = static_cast<char>(height >> 8), file[i + 6] = static_cast<char>(height);
      file[i + 7] = static_cast<char>(width >> 8), file[i + 8] = static_cast<char>(width);
      return file;
    }
  }
  // Marks the test as failed but does not stop it; the caller gets the file unchanged.
  ADD_FAILURE() << "no frame header";
  return file;
}

TEST_F(ImageLoaderTest, HostileJpegSizesAreRefusedBeforeAllocation) {
  for (bool progressive : {false, true}) {
    zortest::JpegShape shape{16, 16, false, progressive};
    std::string file = zortest::writeJpeg(shape, zortest::jpegPattern(shape));
    // 16385 x 8 needs only 393,240 bytes as RGB, so it is refused for its side. 12000 x 12000 has
    // shorter sides but needs 432,000,000 bytes.
    for (auto size : {std::pair<uint16_t, uint16_t>{65000, 65000}, {16385, 8}, {12000, 12000}}) {
      SCOPED_TRACE(std::to_string(progressive) + " " + std::to_string(size.first));
      EXPECT_EQ(load("bomb.jpg", withJpegSize(file, size.first, size.second)), nullptr);
      PelImageInfo info;
      EXPECT_FALSE(PelImageLoaderModule::loadImageInfo("bomb.jpg", info));
    }
  }
}

// The growth of the resident peak while f runs, in KiB (the kernel's peak is reset first).
template <class F>
long peakGrowthKb(F f) {
  // Returns the number after a field name in the status file, or 0 if there is no such line. atol
  // skips the blanks before the number and stops at the unit after it.
  auto status = [](const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return 0L;
  };
  // Writing 5 resets the peak (VmHWM) to the current resident size. The temporary stream closes at
  // the end of this statement, so the reset is done before the first reading; otherwise an
  // earlier, higher peak would count as growth.
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = status("VmRSS:");
  f();
  return status("VmHWM:") - before;
}

// Scan data of 16 x 8 pixels under a frame header that claims more: libjpeg warns and fills the
// rest with grey, and a progressive decoder would first take whole-image buffers of several
// times the output.
TEST_F(ImageLoaderTest, JpegWhoseScansEndBeforeItsFrameIsAFailure) {
  // The last case needs 16384 x 5461 x 3 = 268,419,072 bytes, which is 16,384 short of 256 MiB, so
  // its size alone does not get it refused.
  struct Case {
    const char* name;
    bool progressive;
    uint16_t width, height;
  } cases[] = {
      {"baseline", false, 64, 64},
      {"progressive", true, 64, 64},
      {"progressive, output just under the cap", true, 16384, 5461},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zortest::JpegShape shape{16, 8, false, c.progressive};
    std::string file = withJpegSize(zortest::writeJpeg(shape, zortest::jpegPattern(shape)), c.width, c.height);
    PelImage* image = nullptr;
    const long grownKb = peakGrowthKb([&] { image = load("short.jpg", file); });
    EXPECT_EQ(image, nullptr);
    // The limit is 64 MiB in KiB. Filling the last case's output would take about four times that,
    // so the loader has to give up before writing most of it.
    EXPECT_LT(grownKb, 64 * 1024);
  }
}

TEST_F(ImageLoaderTest, TiffKindsDecodeToThePixelsLibtiffWrote) {
  // The cases vary sample count, depth, compression, byte order and layout. The tiled one is 20 x
  // 18 because TIFF tile sides are multiples of 16, so the image does not fill its edge tiles.
  struct Case {
    const char* name;
    zortest::TiffShape shape;
  } cases[] = {
      {"rgb", {}},
      {"gray 16-bit LZW", {5, 3, 1, 16, COMPRESSION_LZW}},
      {"rgb packbits big-endian", {7, 5, 3, 8, COMPRESSION_PACKBITS, false, true}},
      {"rgba deflate tiled", {20, 18, 4, 8, COMPRESSION_ADOBE_DEFLATE, true}},
      {"rgba 16-bit big-endian", {3, 3, 4, 16, COMPRESSION_NONE, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> expected;
    const std::string path = std::string(c.name) + ".tiff";
    PelImage* image = load(path, zortest::writeTiff(c.shape, &expected));
    ASSERT_NE(image, nullptr);
    const bool alpha = c.shape.samples == 4;
    EXPECT_EQ(image->getFormat(), alpha ? PelPixelFormat_RGBA8888 : PelPixelFormat_RGB888);
    EXPECT_EQ(image->IsHasAlpha(), alpha);
    EXPECT_EQ(image->IsPreMulti(), alpha);  // the file's alpha is associated
    ASSERT_EQ(image->getWidht(), c.shape.width);
    ASSERT_EQ(image->getHeight(), c.shape.height);
    // The writer's expected pixels are RGBA for the RGB cases too, which is why asRgba adds an
    // alpha of 255.
    EXPECT_EQ(asRgba(image), expected);

    PelImageInfo info;
    ASSERT_TRUE(PelImageLoaderModule::loadImageInfo(path.c_str(), info));
    EXPECT_EQ(info.width, c.shape.width);
    EXPECT_EQ(info.height, c.shape.height);
    EXPECT_EQ(info.format, alpha ? PelPixelFormat_RGBA8888 : PelPixelFormat_RGB888);
  }
}

// Sets the value of a one-value entry of a little-endian TIFF's first directory.
std::string withTiffField(std::string file, uint16_t tag, uint32_t value) {
  // The casts to uint8_t stop bytes above 0x7F from being sign-extended: E8 FD reads as 0xFDE8, or
  // 65000.
  auto u16 = [&](size_t at) { return uint16_t(uint8_t(file[at]) | uint8_t(file[at + 1]) << 8); };
  auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
  // Bytes 4 to 7 of the TIFF header hold the offset of the first directory.
  const size_t ifd = u32(4);
  for (size_t i = 0, n = u16(ifd); i < n; ++i) {
    // A directory is a 2-byte count followed by 12-byte entries, so entry 1 starts at ifd + 14.
    const size_t entry = ifd + 2 + 12 * i;
    if (u16(entry) != tag) continue;
    const bool isShort = u16(entry + 2) == 3;
    // Type 3 is SHORT and 4 is LONG. The type is little-endian, so changing its low byte is
    // enough.
    if (isShort && value > 0xFFFF) file[entry + 2] = 4;  // widen to LONG
    // The value sits inline in the entry's last four bytes, low byte first. 65000 becomes E8 FD 00
    // 00, which reads correctly as either SHORT or LONG.
    for (int b = 0; b < 4; ++b) file[entry + 8 + b] = char(value >> (8 * b));
    return file;
  }
  ADD_FAILURE() << "no tag " << tag;
  return file;
}

TEST_F(ImageLoaderTest, TruncatedAndHostileTiffsAreRefused) {
  // So small an image fits in one strip, which makes its strip offset a one-value entry that
  // withTiffField can overwrite in place.
  zortest::TiffShape oneStrip{4, 2};
  const std::string file = zortest::writeTiff(oneStrip);
  ASSERT_NE(load("whole.tif", file), nullptr);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut in half", file.substr(0, file.size() / 2)},
      {"the header alone", file.substr(0, 8)},
      {"the strip runs past the end", withTiffField(file, TIFFTAG_STRIPOFFSETS, uint32_t(file.size() - 10))},
      {"65000 x 65000", withTiffField(withTiffField(file, TIFFTAG_IMAGEWIDTH, 65000), TIFFTAG_IMAGELENGTH, 65000)},
      {"a side beyond the cap", withTiffField(file, TIFFTAG_IMAGEWIDTH, 16385)},
      {"9000 x 9000: beyond the bytes cap", withTiffField(withTiffField(file, TIFFTAG_IMAGEWIDTH, 9000),
                                                           TIFFTAG_IMAGELENGTH, 9000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PelImage* image = nullptr;
    // Measured around the load alone, so building the altered files does not count as growth.
    const long grownKb = peakGrowthKb([&] { image = load("bad.tif", c.bytes); });
    EXPECT_EQ(image, nullptr);
    EXPECT_LT(grownKb, 16 * 1024);
  }
  PelImageInfo info;
  // Index 3 is the 65000 x 65000 case, so the order of the table matters here. The file is stored
  // directly, under a name already in lower case.
  resources->files["huge.tif"] = cases[3].bytes;
  EXPECT_FALSE(PelImageLoaderModule::loadImageInfo("huge.tif", info));
}

TEST_F(ImageLoaderTest, ExtensionPicksCandidatesAndSignatureConfirms) {
  std::string png = zortest::writePng({PNG_COLOR_TYPE_RGB, 8});
  zortest::JpegShape shape;
  std::string jpeg = zortest::writeJpeg(shape, zortest::jpegPattern(shape));
  zortest::JpegShape exifShape;
  exifShape.jfif = false;
  std::string exif = zortest::writeJpeg(exifShape, zortest::jpegPattern(exifShape));
  std::string tiff = zortest::writeTiff({});
  // A name selects loaders by the text it contains, and the content must then match: photo.jpeg
  // fails although its bytes are those that load as photo.jpg. With both.png.jpg two loaders are
  // candidates and the signature decides. A JPEG written without its JFIF segment is refused even
  // under a .jpg name.
  struct Case {
    const char* path;
    const std::string* bytes;
    bool decoded;
  } cases[] = {
      {"UI/Upper.PNG", &png, true},
      {"a.png.bak", &png, true},  // a substring test, not the name's end
      {"photo.jpeg", &jpeg, false},
      {"photo.jpg", &jpeg, true},
      {"misnamed.png", &jpeg, false},
      {"both.png.jpg", &jpeg, true},
      {"exif.jpg", &exif, false},
      {"noext", &png, false},
      {"upper.TIFF", &tiff, true},
      {"misnamed.tif", &png, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(load(c.path, *c.bytes) != nullptr, c.decoded);
  }
  EXPECT_EQ(PelImageLoaderModule::loadImage("missing.png"), nullptr);
}

TEST_F(ImageLoaderTest, RegistryStaysUntilItsLastOwnerShutsDown) {
  resources->files["a.png"] = zortest::writePng({PNG_COLOR_TYPE_RGB, 8});
  // SetUp already counted one owner, so the count goes to 2 here and back to 1 below, where
  // loading must still work. The second Shutdown takes it to 0 and loading returns null.
  PelImageLoaderModule::Init();  // a second owner
  PelImageLoaderModule::Shutdown();
  PelImage* image = PelImageLoaderModule::loadImage("a.png");
  ASSERT_NE(image, nullptr);
  // Loaded directly and not through the fixture's load, so the test releases it itself.
  image->release();
  PelImageLoaderModule::Shutdown();
  EXPECT_EQ(PelImageLoaderModule::loadImage("a.png"), nullptr);
  // Brings the count back to 1 so that TearDown's Shutdown has an owner to remove.
  PelImageLoaderModule::Init();  // for TearDown
}

TEST_F(ImageLoaderTest, LoadersRefuseNullAndShortStreams) {
  PelImageLoaderPNG png;
  PelImageLoaderJPG jpg;
  PelImageInfo info;
  EXPECT_EQ(png.loadImage(nullptr), nullptr);
  EXPECT_EQ(jpg.loadImage(nullptr), nullptr);
  EXPECT_FALSE(png.loadImageInfo(nullptr, info));
  EXPECT_FALSE(jpg.loadImageInfo(nullptr, info));
  // Only the first four of the signature's eight bytes.
  zortest::MemoryStream shortStream("\x89PNG");
  EXPECT_FALSE(png.isLoadableFileFormat(&shortStream));
  EXPECT_EQ(png.loadImage(&shortStream), nullptr);
  zortest::MemoryStream empty("");
  EXPECT_FALSE(jpg.isLoadableFileFormat(&empty));
  EXPECT_EQ(jpg.loadImage(&empty), nullptr);
  // A run of FF bytes holds no start-of-image marker, which is FF D8.
  zortest::MemoryStream garbage(std::string(64, '\xFF'));
  EXPECT_EQ(jpg.loadImage(&garbage), nullptr);
  EXPECT_FALSE(jpg.loadImageInfo(&garbage, info));
  PelImageLoaderTIF tif;
  EXPECT_EQ(tif.loadImage(nullptr), nullptr);
  EXPECT_FALSE(tif.loadImageInfo(nullptr, info));
  EXPECT_EQ(tif.loadImage(&empty), nullptr);
  // The byte-order mark and version are there, but the header's 4-byte directory offset is not.
  // The explicit length keeps the trailing zero byte.
  zortest::MemoryStream tiffHeader(std::string("II*\0", 4));
  EXPECT_FALSE(tif.isLoadableFileFormat(&tiffHeader));
  EXPECT_EQ(tif.loadImage(&tiffHeader), nullptr);
}

}  // namespace
