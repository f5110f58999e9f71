// One frame drawing 10,000 sprites of one texture in the headless GLES 2 context, through one
// batch node and one by one under a plain node, against the floor: a bare GLES 2 program in
// the same context drawing the same quads of the same texture from one vertex buffer in one
// draw call. Also the upload of a 2048 x 2048 RGBA texture.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>
#include "bench/floor.h"
#include "bench/gl_floor.h"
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

std::vector<uint8_t> sheetPixels() {
  std::vector<uint8_t> pixels(64 * 64 * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
  return pixels;
}

eng::Texture2D* makeSheet() {
  std::vector<uint8_t> pixels = sheetPixels();
  eng::Texture2D* t = new eng::Texture2D;
  t->initWithData(pixels.data(), pixels.size(), eng::PixelFormat::RGBA8888, 64, 64, eng::Size(64, 64));
  return t;
}

// Sprite i: a 4 x 4 piece of the sheet, its centre at position(i), turned clockwise.
float positionX(int i) { return float(i % 100) * 4.8f; }
float positionY(int i) { return float(i / 100) * 3.2f; }
float rotation(int i) { return float(i % 360); }
float texelX(int i) { return float(i % 4) * 16; }
float texelY(int i) { return float(i % 3) * 16; }

// Every frame: clear, the quads into the buffer, one draw, finish; as the engine's frame.
void BM_FloorOneDraw(benchmark::State& state) {
  auto context = eng::RenderContext::createOffscreen(kW, kH);
  std::unique_ptr<benchfloor::GlFloor> floor;
  if (context) floor.reset(new benchfloor::GlFloor(kW, kH));
  if (!floor || !floor->ok()) {
    state.SkipWithError("no headless GLES 2 context");
    return;
  }
  std::vector<benchfloor::FloorVertex> vertices;
  for (int i = 0; i < kSprites; ++i) {
    const float turn = -rotation(i) * 3.14159265f / 180, c = std::cos(turn), s = std::sin(turn);
    const float corners[4][2] = {{-2, -2}, {2, -2}, {-2, 2}, {2, 2}};
    for (int k = 0; k < 4; ++k) {
      benchfloor::FloorVertex v{};
      v.x = positionX(i) + corners[k][0] * c - corners[k][1] * s;
      v.y = positionY(i) + corners[k][0] * s + corners[k][1] * c;
      v.rgba[0] = v.rgba[1] = v.rgba[2] = v.rgba[3] = 255;
      v.u = (texelX(i) + (k & 1 ? 4 : 0)) / 64;
      v.v = (texelY(i) + (k & 2 ? 0 : 4)) / 64;
      vertices.push_back(v);
    }
  }
  floor->setQuads(std::move(vertices));
  std::vector<uint8_t> pixels = sheetPixels();
  floor->setTexture(GL_RGBA, 64, 64, pixels.data());
  benchfloor::LoopTimer timer(state);
  for (auto _ : state) floor->frame();
  benchfloor::setFloor(state, "sprites", timer);
  state.counters["sprites"] = kSprites;
  floor.reset();
  context.reset();
}
BENCHMARK(BM_FloorOneDraw)->Unit(benchmark::kMillisecond);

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
    eng::Sprite* s = eng::Sprite::createWithTexture(sheet, eng::Rect(texelX(i), texelY(i), 4, 4));
    s->setPosition(positionX(i), positionY(i));
    s->setRotation(rotation(i));
    parent->addChild(s);
  }
  director->stepFrame(1.0f / 60);
  benchfloor::LoopTimer timer(state);
  for (auto _ : state) director->stepFrame(1.0f / 60);  // the frame ends with glFinish: the drawing is counted
  g_frameSeconds[batched] = timer.perIteration().wall;
  benchfloor::compareWithFloor(state, "sprites", timer);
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
