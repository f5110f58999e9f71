// The map's tests: a 960 x 640 view (one point a pixel) with a drawing context, a running
// scene, a recording script engine, resources served from memory and touches given in drawing
// coordinates (y up) through the engine's touch dispatcher.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "engine/Color.h"
#include "engine/TextureCache.h"
#include "engine/TouchDispatcher.h"
#include "fixtures/ImageFiles.h"
#include "fixtures/MemoryResources.h"
#include "fixtures/RecordingScriptEngine.h"
#include "fixtures/RenderFixture.h"

namespace maptest {

constexpr int kViewWidth = 960;
constexpr int kViewHeight = 640;

// A PNG of one colour.
inline std::string solidPng(int w, int h, eng::Color3B c) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {c.r, c.g, c.b, 255});
  return zortest::pngFromRgba(w, h, rgba);
}

class MapTest : public enginetest::RenderTest {
protected:
  MapTest() : RenderTest(kViewWidth, kViewHeight) {}
  void SetUp() override {
    RenderTest::SetUp();
    installEngine();
    resources = zortest::MemoryResources::install();
    step();
  }
  void TearDown() override {
    eng::TextureCache::purgeSharedTextureCache();
    zortest::MemoryResources::uninstall();
    RenderTest::TearDown();
  }
  // The script engine the map meets; made before any map.
  virtual void installEngine() { script = zortest::RecordingScriptEngine::install(); }
  static eng::TouchDispatcher* dispatcher() { return director()->getTouchDispatcher(); }
  static void down(float x, float y, int id = 1) { dispatcher()->touchDown(id, x, kViewHeight - y); }
  static void move(float x, float y, int id = 1) { dispatcher()->touchMove(id, x, kViewHeight - y); }
  static void up(float x, float y, int id = 1) { dispatcher()->touchUp(id, x, kViewHeight - y); }
  static void cancel(float x, float y, int id = 1) { dispatcher()->touchCancel(id, x, kViewHeight - y); }

  // "maptile.xml" of the directory with the given attributes of its Data element.
  void description(const std::string& dir, const std::string& attributes) {
    resources->files[dir + "/maptile.xml"] = "<?xml version=\"1.0\"?><Data " + attributes + "/>";
  }
  // The tile images asked for, in order (the scheme variants left out).
  std::vector<std::string> tilesAsked() const {
    std::vector<std::string> out;
    for (const std::string& p : resources->asked)
      if (p.find("maptile.xml") == std::string::npos && p.find('@') == std::string::npos) out.push_back(p);
    return out;
  }

  zortest::RecordingScriptEngine* script = nullptr;
  zortest::MemoryResources* resources = nullptr;
};

}  // namespace maptest
