// Reading every file of a 50 MiB resource archive: our reader (our signatures) against the
// archive library reading the same archive with the standard signatures, and the ratio of the
// two in the same run (ReadAllRatio, counter ours_to_library). Also the cost of one overlay
// lookup of the bundle back-end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ResourcesManager/Bundle/BundleCrypt.h"
#include "ResourcesManager/Bundle/BundleFormats.h"
#include "ResourcesManager/Bundle/BundlePack.h"
#include "ResourcesManager/Bundle/MpqArchive.h"
#include "ResourcesManager/Bundle/ResourcesManagerBundle.h"
#include "support/FileSystem.h"
#include "config/ClientSettings.h"

// The archive library's reading functions (its header stays out of this program).
extern "C" {
// Declared by hand, so nothing checks these against the library at compile time: with C linkage a
// wrong parameter type would still link and fail only when called.
bool SFileOpenArchive(const char* name, unsigned priority, unsigned flags, void** archive);
bool SFileCloseArchive(void* archive);
bool SFileOpenFileEx(void* archive, const char* name, unsigned scope, void** file);
unsigned SFileGetFileSize(void* file, unsigned* high);
bool SFileReadFile(void* file, void* buffer, unsigned toRead, unsigned* read, void* overlapped);
bool SFileCloseFile(void* file);
}

namespace {

namespace fs = std::filesystem;

// The two archives with the names of the files in them, and the sum of the unpacked sizes, from
// which the throughput is reckoned.
struct Corpus {
  std::string dir;
  std::string ours, standard;
  std::vector<std::string> names;
  uint64_t bytes = 0;
};

// Built on the first call and shared by the benchmarks afterwards. A benchmark should call this
// before it starts its own clock, as the first call writes the whole archive.
const Corpus& corpus() {
  static Corpus c = [] {
    Corpus c;
    c.dir = (fs::temp_directory_path() / "zorbench-archive").string();
    fs::create_directories(c.dir);
    c.standard = c.dir + "/standard.mpq";
    c.ours = c.dir + "/ours.rpq";
    std::mt19937 rng(1);
    static const char words[] = "local function return end then if else hero city guild battle ";
    bundle::ArchiveWriteOptions options;
    options.maxFileCount = 1024;
    bundle::ArchiveWriter writer;
    writer.create(c.standard, options);
    for (int i = 0; i < 400; ++i) {
      // Sizes run from 131,072 to 135,167 bytes; 400 times 128 KiB is the 50 MiB, and the random
      // part adds a little.
      std::vector<uint8_t> bytes(128 * 1024 + rng() % 4096);
      // About one byte in eight is random and the rest come from the word list, near a place that
      // moves on by one letter every three bytes. The data thus compresses, but not to almost
      // nothing. The "- 1" keeps the terminating zero of the list out.
      for (size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = (rng() % 8 == 0) ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>(words[(k / 3 + rng() % 5) % (sizeof words - 1)]);
      const std::string name = "res\\file" + std::to_string(i) + ".bin";
      writer.add(name, bytes, bundle::kFileCompress, 0x02);
      c.names.push_back(name);
      c.bytes += bytes.size();
    }
    writer.close();
    // The copy is taken after close(), when the archive is complete. Only the copy's signatures
    // are then changed, so both readers work on the same compressed data and the ratio compares
    // the readers alone.
    fs::copy_file(c.standard, c.ours, fs::copy_options::overwrite_existing);
    bundle::patchArchiveSignatures(c.ours, bundle::kStandardSignatures, bundle::kBundleSignatures);
    return c;
  }();
  return c;
}

// Seconds per pass of each reader in this run, for the ratio.
double g_oursSeconds = 0, g_librarySeconds = 0;

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One pass opens the archive, reads each file whole and drops the archive again, so opening is
// part of the time. The buffer is kept between files and soon stops growing, which keeps
// allocation out of the figures.
void BM_ReadAllOurReader(benchmark::State& state) {
  const Corpus& c = corpus();
  std::vector<uint8_t> buffer;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    auto archive = bundle::MpqArchive::openPath(c.ours);
    for (const std::string& name : c.names) {
      auto file = archive->openEntry(name.c_str());
      buffer.resize(file->size());
      benchmark::DoNotOptimize(file->read(buffer.data(), file->size()));
    }
  }
  // The framework may call this function several times with growing iteration counts; each call
  // overwrites the value, so the ratio uses the last one. The clock is read after the loop, when
  // iterations() is final.
  g_oursSeconds = secondsSince(start) / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.bytes));
}
BENCHMARK(BM_ReadAllOurReader)->Unit(benchmark::kMillisecond);

// The same steps as BM_ReadAllOurReader, in the same order and with the same kind of buffer. A
// change to one loop has to be made in the other too, or the ratio no longer compares like with
// like.
void BM_ReadAllArchiveLibrary(benchmark::State& state) {
  const Corpus& c = corpus();
  std::vector<uint8_t> buffer;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    void* archive = nullptr;
    SFileOpenArchive(c.standard.c_str(), 0, 0x10300, &archive);
    for (const std::string& name : c.names) {
      void* file = nullptr;
      SFileOpenFileEx(archive, name.c_str(), 0xFFFFFFFD, &file);
      // The high half of the size is not asked for, which is enough for files below 4 GiB; these
      // stay under 136 KiB.
      const unsigned size = SFileGetFileSize(file, nullptr);
      buffer.resize(size);
      unsigned got = 0;
      SFileReadFile(file, buffer.data(), size, &got, nullptr);
      // The count is handed to the optimiser barrier just as our reader's result is.
      benchmark::DoNotOptimize(got);
      SFileCloseFile(file);
    }
    SFileCloseArchive(archive);
  }
  g_librarySeconds = secondsSince(start) / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.bytes));
}
BENCHMARK(BM_ReadAllArchiveLibrary)->Unit(benchmark::kMillisecond);

// Our reader's time over the library's, both measured above in this run.
void BM_ReadAllRatio(benchmark::State& state) {
  // There is nothing to time here, but the framework expects the loop to run.
  for (auto _ : state) benchmark::DoNotOptimize(g_oursSeconds);
  // Both values stay 0 until their benchmark has run, for instance when a filter left one out;
  // dividing then would give a meaningless ratio.
  if (g_oursSeconds <= 0 || g_librarySeconds <= 0) {
    state.SkipWithError("needs both ReadAll benchmarks in the same run");
    return;
  }
  state.counters["ours_to_library"] = g_oursSeconds / g_librarySeconds;
}
// Registered after the two it depends on, since benchmarks run in the order of registration. One
// iteration is enough, as only the counter matters.
BENCHMARK(BM_ReadAllRatio)->Iterations(1);

// LoadFile of a path whose key the overlay lists as ignored: one key hash and one map search,
// no archive access.
void BM_OverlayLookup(benchmark::State& state) {
  const Corpus& c = corpus();
  config::ClientSettings::set(config::kWritablePath, c.dir + "/writable/");
  fs::create_directories(c.dir + "/writable/files");
  fs::create_directories(ResourcesManagerBundle::documentPath() + "Resources");
  fs::copy_file(c.ours, ResourcesManagerBundle::archivePath(), fs::copy_options::overwrite_existing);
  std::vector<FileIndex> updated, ignored;
  // Odd numbers go to the updated list and even ones to the ignored list, so each holds half of
  // the entries.
  for (int i = 0; i < state.range(0); ++i) {
    const std::string path = "ui/icon" + std::to_string(i) + ".png";
    (i % 2 ? updated : ignored).push_back(bundle::makeFileIndex(bundle::resourceKey(path.c_str()), 0, 1, 1));
  }
  const std::vector<uint8_t> cacheIndex = bundle::encodeCacheIndex(1, 1, updated, ignored);
  FileSystem::WriteFileReplacing(ResourcesManagerBundle::cacheIndexPath(), cacheIndex.data(), cacheIndex.size());
  ResourcesManagerBundle* impl = ResourcesManagerBundle::create(true);
  const std::string probe = "ui/icon" + std::to_string(state.range(0) / 2 * 2) + ".png";
  for (auto _ : state) benchmark::DoNotOptimize(impl->LoadFile(probe.c_str()));
  delete impl;
}
// Two overlay sizes, twenty times apart, show how the cost of a lookup grows with the number of
// entries.
BENCHMARK(BM_OverlayLookup)->Arg(1000)->Arg(20000);

}  // namespace
