// One frame of a 4096 x 4096 map of 16 x 16 tiles (256 x 256 PNGs loaded through the resource
// system) with 500 objects, drawn in the headless GLES 2 context while a finger pans it back
// and forth (one drag step through the touch dispatcher per frame). "frame_ms" is the wall
// time of one frame.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "GameSource/Map/MapBase.h"
#include "ResourcesManager/ResourcesManagerNative.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/PngWriter.h"
#include "engine/ReleasePool.h"
#include "engine/RenderContext.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/TouchDispatcher.h"

namespace {

// Writes a tile set to disk, builds a scene around a map that reads it, then times a loop in which
// each pass sends one finger move and steps the director once. Setup has a fixed order: the GL
// context comes first, then the resource manager rooted at the new directory, then the view and
// the running scene, because the map is loaded through that manager. Teardown releases the scene,
// pooled objects and textures before the manager is cleared and the directory deleted.
constexpr int kW = 960, kH = 640;
constexpr int kTiles = 16, kTileSize = 256, kObjects = 500;

// A tile directory below a new temporary root; the root, or "" when it cannot be written.
std::string writeTiles() {
  // mkdtemp overwrites the six X characters in place, so the string must be writable and
  // afterwards holds the real directory name.
  std::string pattern = (std::filesystem::temp_directory_path() / "zor_map_bench_XXXXXX").string();
  if (!mkdtemp(&pattern[0])) return "";
  std::string root = pattern + "/";
  std::string dir = root + "map";
  std::error_code error;
  if (!std::filesystem::create_directories(dir, error)) return "";
  FILE* f = fopen((dir + "/maptile.xml").c_str(), "w");
  if (!f) return "";
  // These figures are literals and must agree with the constants: 16 tiles of 256 pixels give 4096
  // per side.
  fprintf(f, "<Data w=\"4096\" h=\"4096\" iw=\"256\" ih=\"256\" hcount=\"16\" vcount=\"16\" suffix=\"png\"/>");
  fclose(f);
  std::vector<uint8_t> rgba(kTileSize * kTileSize * 4);
  for (int r = 0; r < kTiles; ++r)
    for (int c = 0; c < kTiles; ++c) {
      for (size_t i = 0; i < rgba.size(); i += 4) {
        // Red encodes the row and green the column, so tile 3_5 gets red 48 and green 80; the
        // highest value, 15 * 16 = 240, still fits a byte. Blue ramps from 0 to 255 across each
        // pixel row.
        rgba[i] = static_cast<uint8_t>(r * 16);
        rgba[i + 1] = static_cast<uint8_t>(c * 16);
        rgba[i + 2] = static_cast<uint8_t>(i / 4 % 256);
        rgba[i + 3] = 255;
      }
      std::string path = dir + "/" + std::to_string(r) + "_" + std::to_string(c) + ".png";
      if (!eng::writePNG(path, kTileSize, kTileSize, rgba)) return "";
    }
  return root;
}

void BM_MapPanFrame(benchmark::State& state) {
  auto context = eng::RenderContext::createOffscreen(kW, kH);
  if (!context) {
    state.SkipWithError("no headless GLES 2 context");
    return;
  }
  std::string root = writeTiles();
  if (root.empty()) {
    state.SkipWithError("tiles not written");
    return;
  }
  ResourcesManager::SetResourcesManager(ResourcesManagerNative::create(root.c_str()));
  eng::GLView* view = eng::GLView::shared();
  view->setFrameSize(kW, kH);
  view->setDesignResolutionSize(kW, kH, eng::ResolutionPolicy::ExactFit);
  eng::Director* director = eng::Director::shared();
  director->setOpenGLView(view);
  eng::Scene* scene = eng::Scene::create();
  director->runWithScene(scene);
  CMapBase* map = CMapBase::createWithTile("map");
  if (!map) {
    state.SkipWithError("the tile map does not load");
    return;
  }
  scene->addChild(map);
  eng::Texture2D* marker = eng::TextureCache::shared()->addImage("map/0_0.png");
  for (int i = 0; i < kObjects; ++i) {
    eng::Sprite* s = eng::Sprite::createWithTexture(marker, eng::Rect(0, 0, 32, 32));
    // A grid of 25 columns and 20 rows centred near the origin. Object 27 is in column 2, row 1,
    // at (-1680, -1800).
    map->createObject(i, eng::Point(float(i % 25) * 160 - 2000, float(i / 25) * 200 - 2000), s, nullptr, nullptr);
  }
  // One untimed frame, so work done only on the first draw stays out of the average.
  director->stepFrame(1.0f / 60);

  eng::TouchDispatcher* touches = director->getTouchDispatcher();
  float x = 480, dx = 6;
  touches->touchDown(1, x, 320);
  int64_t frames = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // The test precedes the step, so x overshoots once: it reaches 906, turns, and is back at 900,
    // which no longer triggers a turn. The low end mirrors this at 54 and 60.
    if (x > 900 || x < 60) dx = -dx;  // back and forth
    x += dx;
    touches->touchMove(1, x, 320);
    director->stepFrame(1.0f / 60);
    ++frames;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  touches->touchUp(1, x, 320);
  state.counters["frame_ms"] = frames ? seconds * 1000 / double(frames) : 0;
  state.counters["tiles"] = kTiles * kTiles;
  state.counters["objects"] = kObjects;
  // The context is a local declared first, so it outlives all these calls.
  director->purge();
  eng::ReleasePool::current().drain();
  eng::TextureCache::purgeSharedTextureCache();
  ResourcesManager::SetResourcesManager(nullptr);
  std::error_code error;
  std::filesystem::remove_all(root, error);
}

BENCHMARK(BM_MapPanFrame)->Unit(benchmark::kMillisecond);

}  // namespace
