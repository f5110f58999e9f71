// A screen description of 200 elements (nodes, layers, colour layers, sprites, nine-slice
// sprites and system-font labels, in nested groups) loaded from a file through the loader:
// the JSON parse alone, a cold load (parse and node tree) and a cached load (node tree from
// the parse kept for the path), each against the floor: jsoncpp reading and parsing the same
// file.
#include <benchmark/benchmark.h>
#include <json/json.h>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "GameSource/GameScheme/GameScheme.h"
#include "GameSource/GameScheme/GameSchemeLoader.h"
#include "ResourcesManager/ResourcesManager.h"
#include "ResourcesManager/ResourcesManagerNative.h"
#include "bench/floor.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/ReleasePool.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"

namespace {

// Generates a JSON screen description, writes it below a temporary directory and times four ways
// of consuming it. One shared Stage owns that directory and installs the global state the loader
// needs: resource manager, scheme, view and sprite frame. The jsoncpp benchmark is registered
// first and stores its time under "screen"; the other three compare themselves with that entry.
// None of them draws a frame, so the costs are reading, parsing, building nodes and freeing them.
const char kPath[] = "ui/bench_screen.json";

// Returns one JSON member without outer braces or a trailing comma, which callers add. The moduli
// vary the values between elements: i = 23 gives Orientate 5, x 6, ZOrder 3 and Tag 23.
std::string base(int i) {
  return "\"BaseProperty\":{\"Position\":{\"Orientate\":" + std::to_string(i % 9) + ",\"x\":" + std::to_string(i % 17) +
         ",\"y\":-3},\"ContentSize\":{\"Width\":40,\"Height\":30},\"AnchorPoint\":{\"x\":0.5,\"y\":0.5},"
         "\"ZOrder\":" + std::to_string(i % 5) + ",\"Tag\":" + std::to_string(i) + ",\"Visible\":true}";
}

// The remainder of i by 6 picks the type, so e199 is a Layer (199 % 6 = 1). The head leaves its
// object open after a comma, and each case must close it.
std::string element(int i) {
  const std::string head = "{\"Name\":\"e" + std::to_string(i) + "\",";
  switch (i % 6) {
    case 0: return head + "\"Type\":\"Node\"," + base(i) + "}";
    case 1: return head + "\"Type\":\"Layer\"," + base(i) + ",\"LayerProperty\":{\"TouchEnabled\":false}}";
    case 2:
      return head + "\"Type\":\"LayerColor\"," + base(i) +
             ",\"LayerColorProperty\":{\"Color\":{\"Alpha\":200,\"Red\":10,\"Green\":20,\"Blue\":30}}}";
    case 3: return head + "\"Type\":\"Sprite\"," + base(i) + ",\"SpriteProperty\":{\"IsFrame\":true,\"Sprite\":\"f.png\"}}";
    case 4:
      return head + "\"Type\":\"Scale9Sprite\"," + base(i) +
             ",\"Scale9SpriteProperty\":{\"Sprite\":\"f.png\",\"CapInsetRect\":{\"x\":2,\"y\":2,\"Width\":4,\"Height\":4}}}";
    default:
      return head + "\"Type\":\"Label\"," + base(i) +
             ",\"LabelProperty\":{\"Text\":\"Label " + std::to_string(i) +
             "\",\"Font\":\"sans\",\"FontSize\":14,\"Dimensions\":{\"Width\":0,\"Height\":0},"
             "\"TextColor\":{\"Alpha\":255,\"Red\":255,\"Green\":255,\"Blue\":255},"
             "\"TextAlignment\":{\"Vertical\":0,\"Horizontal\":0}}}";
  }
}

// Groups of ten: a node holding nine more elements.
std::string description() {
  // Numbers that are multiples of ten belong to the groups themselves, which is why c starts at 1.
  // Group 19 is named g19, carries tag 190 and holds e191 to e199; there is no e190. Twenty groups
  // of ten give the 200 elements.
  std::string groups;
  for (int g = 0; g < 20; ++g) {
    std::string children;
    for (int c = 1; c < 10; ++c) children += (c > 1 ? "," : "") + element(g * 10 + c);
    groups += (g ? "," : "") + std::string("{\"Name\":\"g") + std::to_string(g) + "\",\"Type\":\"Node\"," + base(g * 10) +
              ",\"ChildElements\":[" + children + "]}";
  }
  return "{\"ProjectInfo\":{\"Name\":\"Bench\",\"Width\":960,\"Height\":640},\"Elements\":[" + groups + "]}";
}

struct Stage {
  Stage() {
    char dir[] = "/tmp/zor_screen_benchXXXXXX";
    // The root is kept without a trailing slash, so every use adds its own.
    root = mkdtemp(dir);
    std::string folder = root + "/ui";
    mkdir(folder.c_str(), 0700);
    FILE* f = std::fopen((root + "/" + kPath).c_str(), "wb");
    const std::string text = description();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    ResourcesManager::SetResourcesManager(ResourcesManagerNative::create((root + "/").c_str()));
    ResourcesManager::SetScheme(ResourceScheme_A);  // unset, every read is reported as a fault
    eng::GLView* view = eng::GLView::shared();
    view->setFrameSize(960, 640);
    view->setDesignResolutionSize(960, 640, eng::ResolutionPolicy::ExactFit);
    eng::Director::shared()->setOpenGLView(view);
    // Installs a hook that does nothing, so no caching work behind it enters the timings.
    GameSchemeHelper::setCacheHook([](ResourceItemType, const std::string&, bool) {});
    // The sprites and nine-slice sprites in the description name "f.png", so a frame must be
    // registered under exactly that name. Its texture is given no pixels, as nothing is drawn.
    eng::SpriteFrameCache::shared()->addSpriteFrame(
        eng::SpriteFrame::createWithTexture(eng::autoreleased(new eng::Texture2D), eng::Rect(0, 0, 16, 16)), "f.png");
  }
  // Runs at program exit, since the one Stage is a function static. rmdir removes only empty
  // directories, hence file first, then "ui", then the root.
  ~Stage() {
    std::remove((root + "/" + kPath).c_str());
    rmdir((root + "/ui").c_str());
    rmdir(root.c_str());
  }
  std::string root;
};

// Built on the first call and reused afterwards. Benchmarks call it before starting their timer,
// so writing the file is never measured, and each can run alone under a filter.
Stage& stage() {
  static Stage s;
  return s;
}

void FloorJsonParse(benchmark::State& state) {
  const std::string path = stage().root + "/" + kPath;
  // The reader is made once, outside the loop, while the text and the value are created and
  // destroyed in every pass and so are counted.
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  benchfloor::LoopTimer timer(state);
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "rb");
    std::string text;
    char chunk[65536];
    // Stops when fread returns 0, or at once if the file did not open; the text is then empty, the
    // parse fails and the benchmark is skipped with an error.
    for (size_t n; f && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
    if (f) std::fclose(f);
    Json::Value root;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) state.SkipWithError("no parse");
    benchmark::DoNotOptimize(root);
  }
  benchfloor::setFloor(state, "screen", timer);
}
BENCHMARK(FloorJsonParse)->Unit(benchmark::kMillisecond);

void ParseOnly(benchmark::State& state) {
  stage();
  benchfloor::LoopTimer timer(state);
  for (auto _ : state) {
    // A fresh dictionary per pass, so its destruction is timed too, as with the jsoncpp value.
    JsonDictionary dictionary;
    benchmark::DoNotOptimize(ResourcesManager::loadJSON(kPath, dictionary));
  }
  benchfloor::compareWithFloor(state, "screen", timer);
}
BENCHMARK(ParseOnly)->Unit(benchmark::kMillisecond);

void ColdLoad(benchmark::State& state) {
  stage();
  benchfloor::LoopTimer timer(state);
  for (auto _ : state) {
    // Dropping the kept parses forces this pass to read and parse the file again; without it, only
    // the first pass would be cold.
    CGameSchemeLoader::m_SchemeDicts.clear();
    CGameScheme* screen = CGameSchemeLoader::loadScheme(kPath, nullptr);
    // e199 is the last element of the last group, so finding it shows that the build reached the
    // end of the description.
    if (!screen || !screen->getElement("e199")) state.SkipWithError("screen not built");
    // Frees the autoreleased objects inside the loop, which counts the teardown and keeps trees
    // from piling up over the passes.
    eng::ReleasePool::current().drain();
  }
  benchfloor::compareWithFloor(state, "screen", timer);
}
BENCHMARK(ColdLoad)->Unit(benchmark::kMillisecond);

void CachedLoad(benchmark::State& state) {
  stage();
  // An untimed load fills the parse cache, so even the first measured pass finds the path there.
  // Its tree is drained before the timer starts, so that the first pass does not pay for freeing
  // it.
  CGameSchemeLoader::loadScheme(kPath, nullptr);
  eng::ReleasePool::current().drain();
  benchfloor::LoopTimer timer(state);
  for (auto _ : state) {
    CGameScheme* screen = CGameSchemeLoader::loadScheme(kPath, nullptr);
    if (!screen || !screen->getElement("e199")) state.SkipWithError("screen not built");
    eng::ReleasePool::current().drain();
  }
  benchfloor::compareWithFloor(state, "screen", timer);
}
BENCHMARK(CachedLoad)->Unit(benchmark::kMillisecond);

}  // namespace
