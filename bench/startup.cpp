// The script host's start, from creating the host to "Script/GameMain.lua" having run, over a
// 100 MiB resource archive of 2,000 files (scripts, images, screen descriptions) with the
// download overlay on (a Cache.idx of 500 entries: 250 scripts updated into ".res" files, 250
// images removed). GameMain requires every script module, so each comes from the archive or
// the overlay through the module loader.
//   Startup: the whole start, with where its time goes as counters (per iteration, ms):
//     host_ms (Lua state and bindings), bundle_ms (archive and Cache.idx opened),
//     main_ms (GameMain and its modules: reading, compiling, running).
//   StartupScriptReads: only the reading part of main_ms: every module's bytes through the
//     facade, as the loader fetches them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "PelSpriptModule/PelLuaEngine.h"
#include "ResourcesManager/Bundle/BundleCrypt.h"
#include "ResourcesManager/Bundle/BundleFormats.h"
#include "ResourcesManager/Bundle/BundlePack.h"
#include "ResourcesManager/Bundle/ResourceStreamCache.h"
#include "ResourcesManager/Bundle/ResourcesManagerBundle.h"
#include "ResourcesManager/ResourcesManager.h"
#include "config/ClientSettings.h"
#include "engine/ScriptEngineInterface.h"
#include "support/FileSystem.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kScripts = 600;
constexpr int kImages = 1000;
constexpr int kScreens = 400;
constexpr int kUpdatedScripts = 250;
constexpr int kRemovedImages = 250;

std::string scriptPath(int i) { return "script/mod" + std::to_string(i) + ".lua"; }
std::string imagePath(int i) { return "ui/image" + std::to_string(i) + ".png"; }

// A module of a few hundred lines of ordinary script: tables, functions, string work.
std::vector<uint8_t> scriptText(int i, int version) {
  std::string text = "local M = {}\nM.version = " + std::to_string(version) + "\n";
  for (int f = 0; f < 120; ++f) {
    text += "function M.f" + std::to_string(f) + "(a, b)\n  local t = {a = a, b = b, n = " + std::to_string(i * 7 + f) +
            "}\n  if a and b then return string.format('%d:%d', a, b) end\n  return t\nend\n";
  }
  text += "return M\n";
  return std::vector<uint8_t>(text.begin(), text.end());
}

struct Corpus {
  std::string writable;
  std::vector<std::string> modules;  // as GameMain requires them
};

const Corpus& corpus() {
  static Corpus c = [] {
    Corpus c;
    c.writable = (fs::temp_directory_path() / "zorbench-startup").string() + "/";
    config::ClientSettings::set(config::kWritablePath, c.writable);
    std::error_code ec;
    fs::remove_all(c.writable, ec);
    fs::create_directories(c.writable + "files");
    fs::create_directories(ResourcesManagerBundle::documentPath() + "Resources");

    std::mt19937 rng(7);
    std::vector<bundle::PackEntry> entries;
    std::string main = "local loaded = 0\n";
    for (int i = 0; i < kScripts; ++i) {
      entries.push_back({scriptPath(i), scriptText(i, 1)});
      const std::string module = "Script/Mod" + std::to_string(i);
      main += "if require('" + module + "') then loaded = loaded + 1 end\n";
      c.modules.push_back(module + ".lua");
    }
    main += "assert(loaded == " + std::to_string(kScripts) + ")\n";
    entries.push_back({"script/gamemain.lua", std::vector<uint8_t>(main.begin(), main.end())});
    // Images: compressed already, so they hardly shrink; they make up most of the bytes.
    for (int i = 0; i < kImages; ++i) {
      std::vector<uint8_t> bytes(90 * 1024 + rng() % 8192);
      for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
      entries.push_back({imagePath(i), std::move(bytes)});
    }
    for (int i = 0; i < kScreens; ++i) {
      std::string json = "{\"type\":\"Window\",\"children\":[";
      for (int k = 0; k < 60; ++k)
        json += "{\"type\":\"Button\",\"name\":\"b" + std::to_string(k) + "\",\"x\":" + std::to_string(k * 13 % 960) +
                ",\"y\":" + std::to_string(k * 29 % 640) + ",\"image\":\"" + imagePath(k + i) + "\"},";
      json += "{}]}";
      entries.push_back({"ui/screen" + std::to_string(i) + ".json", std::vector<uint8_t>(json.begin(), json.end())});
    }
    bundle::PackOptions options;
    options.archive.maxFileCount = 4096;  // 4 KiB sectors (the default shift)
    std::string error;
    if (!bundle::packArchive(entries, ResourcesManagerBundle::archivePath(), options, &error)) {
      std::fprintf(stderr, "startup bench: %s\n", error.c_str());
      std::abort();
    }

    std::vector<FileIndex> updated, ignored;
    for (int i = 0; i < kUpdatedScripts; ++i) {
      const std::vector<uint8_t> text = scriptText(i * 2, 2);
      const uint64_t key = bundle::resourceKey(scriptPath(i * 2).c_str());
      const std::vector<uint8_t> res = bundle::encodeResFile(text.data(), text.size(), 0x10000);
      FileSystem::WriteFileReplacing(ResourceStreamCache::pathForKey(key), res.data(), res.size());
      updated.push_back(bundle::makeFileIndex(key, 0, res.size(), 2));
    }
    for (int i = 0; i < kRemovedImages; ++i)
      ignored.push_back(bundle::makeFileIndex(bundle::resourceKey(imagePath(kImages - 1 - i).c_str()), 0, 1, 2));
    const std::vector<uint8_t> index = bundle::encodeCacheIndex(1, 2, updated, ignored);
    FileSystem::WriteFileReplacing(ResourcesManagerBundle::cacheIndexPath(), index.data(), index.size());
    ResourcesManager::SetScheme(0);
    return c;
  }();
  return c;
}

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Startup(benchmark::State& state) {
  corpus();
  double host = 0, bundle = 0, main = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    PelLuaEngine* engine = PelLuaEngine::create();
    eng::ScriptEngineManager::shared()->setScriptEngine(engine);
    const auto t1 = Clock::now();
    ResourcesManager::SetResourcesManager(ResourcesManagerBundle::create(true));
    const auto t2 = Clock::now();
    if (engine->executeScriptWithResource("Script/GameMain.lua") != 0) state.SkipWithError("GameMain.lua failed");
    const auto t3 = Clock::now();
    host += std::chrono::duration<double, std::milli>(t1 - t0).count();
    bundle += std::chrono::duration<double, std::milli>(t2 - t1).count();
    main += std::chrono::duration<double, std::milli>(t3 - t2).count();
    state.SetIterationTime(std::chrono::duration<double>(t3 - t0).count());
    eng::ScriptEngineManager::shared()->removeScriptEngine();
    ResourcesManager::SetResourcesManager(nullptr);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["host_ms"] = host / n;
  state.counters["bundle_ms"] = bundle / n;
  state.counters["main_ms"] = main / n;
}
BENCHMARK(Startup)->UseManualTime()->Unit(benchmark::kMillisecond);

void StartupScriptReads(benchmark::State& state) {
  const Corpus& c = corpus();
  ResourcesManager::SetResourcesManager(ResourcesManagerBundle::create(true));
  size_t bytes = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    for (const std::string& module : c.modules) {
      ResourceStream* stream = ResourcesManager::LoadFile(module.c_str());
      if (!stream) {
        state.SkipWithError("a module is missing");
        break;
      }
      CResourceRelease release(stream);
      benchmark::DoNotOptimize(stream->data());
      bytes += stream->getSize();
    }
    state.SetIterationTime(msSince(start) / 1000.0);
  }
  ResourcesManager::SetResourcesManager(nullptr);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(StartupScriptReads)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
