// One frame drawing 10,000 sprites of one texture in the headless GLES 2 context, through one
// batch node against the same sprites drawn one by one (the "batched_vs_unbatched" counter of
// the unbatched run is how many times slower it is), and the upload of a 2048 x 2048 RGBA
// texture.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/ReleasePool.h"
#include "engine/RenderContext.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/Texture2D.h"

namespace {

constexpr int kSprites = 10000;
constexpr int kW = 480, kH = 320;

eng::Texture2D* makeSheet() {
  std::vector<uint8_t> pixels(64 * 64 * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
  eng::Texture2D* t = new eng::Texture2D;
  t->initWithData(pixels.data(), pixels.size(), eng::PixelFormat::RGBA8888, 64, 64, eng::Size(64, 64));
  return t;
}

// Seconds per frame, measured over the benchmark's iterations.
double g_frameSeconds[2] = {0, 0};

void BM_TenThousandSprites(benchmark::State& state) {
  const bool batched = state.range(0) != 0;
  auto context = eng::RenderContext::createOffscreen(kW, kH);
  if (!context) {
    state.SkipWithError("no headless GLES 2 context");
    return;
  }
  eng::GLView* view = eng::GLView::shared();
  view->setFrameSize(kW, kH);
  view->setDesignResolutionSize(kW, kH, eng::ResolutionPolicy::ExactFit);
  eng::Director* director = eng::Director::shared();
  director->setOpenGLView(view);
  eng::Scene* scene = eng::Scene::create();
  director->runWithScene(scene);
  eng::Texture2D* sheet = makeSheet();
  eng::Node* parent = batched ? static_cast<eng::Node*>(eng::SpriteBatchNode::createWithTexture(sheet, kSprites))
                              : eng::Node::create();
  scene->addChild(parent);
  for (int i = 0; i < kSprites; ++i) {
    eng::Sprite* s = eng::Sprite::createWithTexture(sheet, eng::Rect(float(i % 4) * 16, float(i % 3) * 16, 4, 4));
    s->setPosition(float(i % 100) * 4.8f, float(i / 100) * 3.2f);
    s->setRotation(float(i % 360));
    parent->addChild(s);
  }
  director->stepFrame(1.0f / 60);
  auto start = std::chrono::steady_clock::now();
  int64_t frames = 0;
  for (auto _ : state) {
    director->stepFrame(1.0f / 60);  // the frame ends with glFinish: the drawing is counted
    ++frames;
  }
  g_frameSeconds[batched] =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(frames);
  state.counters["sprites"] = kSprites;
  if (!batched && g_frameSeconds[1] > 0) state.counters["batched_vs_unbatched"] = g_frameSeconds[0] / g_frameSeconds[1];
  director->purge();
  eng::ReleasePool::current().drain();
  sheet->release();
  context.reset();
}
// Batched first, so the unbatched run can report the ratio.
BENCHMARK(BM_TenThousandSprites)->ArgName("batched")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Upload2048RGBA(benchmark::State& state) {
  auto context = eng::RenderContext::createOffscreen(16, 16);
  if (!context) {
    state.SkipWithError("no headless GLES 2 context");
    return;
  }
  std::vector<uint8_t> pixels(2048 * 2048 * 4, 0x80);
  eng::Texture2D* t = new eng::Texture2D;
  for (auto _ : state) {
    t->initWithData(pixels.data(), pixels.size(), eng::PixelFormat::RGBA8888, 2048, 2048, eng::Size(2048, 2048));
    glFinish();  // the upload has reached the driver
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pixels.size()));
  t->release();
  context.reset();
}
BENCHMARK(BM_Upload2048RGBA)->Unit(benchmark::kMillisecond);

}  // namespace
