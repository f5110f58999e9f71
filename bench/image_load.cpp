// Decoding a 1024 x 1024 PNG (RGBA) and JPEG (RGB) from the resource directory through the image
// loaders against reading the same file and calling libpng / libjpeg directly (the loaders
// should add under 10 %), and loading a sheet of 200 frames into the sprite-frame cache.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "ResourcesManager/ResourcesManager.h"
#include "ResourcesManager/ResourcesManagerNative.h"
#include "engine/RenderContext.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "image/PelImageLoader.h"

namespace {

constexpr int kSide = 1024;

// A picture with smooth areas and some noise, as game art has.
std::vector<uint8_t> pattern(int channels) {
  // Rows follow each other without padding, and both encoders below count on that.
  std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * channels);
  uint32_t noise = 12345;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // A linear congruential generator whose unsigned arithmetic wraps around by design. The
      // fixed start gives the same picture in each run. Its top four bits add 0 to 15 to the red
      // channel, which may wrap past 255.
      noise = noise * 1103515245u + 12345u;
      uint8_t* p = &out[(static_cast<size_t>(y) * kSide + x) * channels];
      p[0] = static_cast<uint8_t>(x / 4 + (noise >> 28));
      p[1] = static_cast<uint8_t>(y / 4);
      p[2] = static_cast<uint8_t>((x + y) / 8);
      // The left half is opaque; the right half goes from clear at the top to opaque at the bottom
      // (1023 / 4 = 255).
      if (channels == 4) p[3] = static_cast<uint8_t>(x < 512 ? 255 : y / 4);
    }
  }
  return out;
}

// Reads the whole file; one that cannot be opened gives an empty string.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writePng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kSide;
  image.height = kSide;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels = pattern(4);
  // The row stride of 0 tells libpng that the rows are packed tightly.
  png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr);
}

void writeJpeg(const std::string& path) {
  std::vector<uint8_t> pixels = pattern(3);
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The error manager has to be in place before jpeg_create_compress(), which can already report
  // errors. The standard one ends the program on a fatal error.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  FILE* file = std::fopen(path.c_str(), "wb");
  jpeg_stdio_dest(&c, file);
  c.image_width = kSide;
  c.image_height = kSide;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first; the quality comes after,
  // because the defaults would overwrite it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  // jpeg_write_scanlines() moves next_scanline on, which is what ends this loop.
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = &pixels[static_cast<size_t>(c.next_scanline) * kSide * 3];
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // Closed only after jpeg_finish_compress(), which still writes the end of the image.
  std::fclose(file);
}

// The files, in a directory served as the resources.
struct Files {
  // The process id in the name keeps two runs at the same time out of each other's files.
  Files() : dir(std::filesystem::temp_directory_path() / ("zor_bench_images_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(dir);
    writePng((dir / "big.png").string());
    writeJpeg((dir / "big.jpg").string());
    std::string sheet;
    // A grid of 20 columns and 10 rows with cells of 16 pixels: frame 25 lies at {80,16}. Every
    // seventh frame, starting with 0, is marked as rotated.
    for (int i = 0; i < 200; ++i) {
      sheet += "<Frames Name=\"frame" + std::to_string(i) + "\" Pos=\"{" + std::to_string(i % 20 * 16) + "," +
               std::to_string(i / 20 * 16) + "}\" Size=\"{16,16}\" Rotate=\"" + (i % 7 ? "false" : "true") + "\"/>\n";
    }
    // The temporary stream is closed at the end of the statement, so the sheet is complete on disk
    // before anything loads it.
    std::ofstream((dir / "sheet.sp").string()) << sheet;
    std::filesystem::copy_file(dir / "big.png", dir / "sheet.png");
    ResourcesManager::SetResourcesManager(ResourcesManagerNative::create((dir.string() + "/").c_str()));
    PelImageLoaderModule::Init();
  }
  // Undoes the constructor in reverse order; the directory goes last, when the loaders and the
  // resource manager no longer use it.
  ~Files() {
    PelImageLoaderModule::Shutdown();
    ResourcesManager::SetResourcesManager(nullptr);
    std::filesystem::remove_all(dir);
  }
  std::string path(const char* name) const { return (dir / name).string(); }
  std::filesystem::path dir;
};

Files& files() {
  static Files f;
  return f;
}

void BM_ThroughLoaders(benchmark::State& state, const char* path) {
  // Called for its effect: the first call writes the files and installs the resource manager,
  // through which the bare name in `path` is then found.
  files();
  for (auto _ : state) {
    PelImage* image = PelImageLoaderModule::loadImage(path);
    if (!image) {
      state.SkipWithError("the loader refused the file");
      return;
    }
    benchmark::DoNotOptimize(image->getData());
    image->release();
  }
}

void BM_PngDirect(benchmark::State& state) {
  const std::string path = files().path("big.png");
  std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
  for (auto _ : state) {
    // Read anew in each round, because the loaders' time includes reading the file as well.
    const std::string file = readAll(path);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
      state.SkipWithError("libpng refused the file");
      return;
    }
    // Set between the two calls: the first fills in the file's own format, the second converts to
    // the one asked for here. The pixel buffer is sized for four bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void BM_JpegDirect(benchmark::State& state) {
  const std::string path = files().path("big.jpg");
  std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 3);
  for (auto _ : state) {
    const std::string file = readAll(path);
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(file.data()), file.size());
    jpeg_read_header(&d, TRUE);
    // Reading the header picks a default output colour space, so the choice is made after it and
    // before decompression starts.
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    // All rows have to be read before jpeg_finish_decompress(), which treats an early end as an
    // error.
    while (d.output_scanline < d.output_height) {
      JSAMPROW row = &pixels[static_cast<size_t>(d.output_scanline) * kSide * 3];
      jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    benchmark::DoNotOptimize(pixels.data());
  }
}

// The sheet's texture stays cached between rounds: what is measured is reading the sheet and
// making its frames.
void BM_SheetOf200Frames(benchmark::State& state) {
  files();
  // Loading the sheet's texture needs a current GL context. It is a local object, so it lives
  // until after the caches are purged below.
  auto context = eng::RenderContext::createOffscreen(64, 64);
  if (!context) {
    state.SkipWithError("no headless GLES 2 context");
    return;
  }
  eng::SpriteFrameCache* frames = eng::SpriteFrameCache::shared();
  for (auto _ : state) {
    if (!frames->addSpriteFramesWithPel("sheet.sp")) {
      state.SkipWithError("the sheet did not load");
      return;
    }
    state.PauseTiming();
    // Takes the frames out again, untimed, so that the next round has to make all 200 anew.
    frames->removeSpriteFramesFromXml("sheet.sp");
    state.ResumeTiming();
  }
  // Frames go before the textures they refer to, and both while the context still exists to delete
  // them in.
  eng::SpriteFrameCache::purgeSharedSpriteFrameCache();
  eng::TextureCache::purgeSharedTextureCache();
}

// Each loader case stands next to its direct counterpart, so the two times can be compared line by
// line.
BENCHMARK_CAPTURE(BM_ThroughLoaders, png, "big.png")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDirect)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ThroughLoaders, jpeg, "big.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetOf200Frames)->Unit(benchmark::kMicrosecond);

}  // namespace
